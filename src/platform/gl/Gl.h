// OpenGL 3.3 core entry points, found through the window's context once it is made
// (load_gl), so the game does not link to an OpenGL library. Code inside the
// furrow namespace calls them by their usual names.
#pragma once

#include <GL/glcorearb.h>

#include <string>

// A list of name and type pairs that does nothing until it is expanded with a macro for X. It is
// expanded twice: below, to declare a pointer for each entry, and in load_gl, to fill it. For
// glClear the first gives `inline PFNGLCLEARPROC glClear = nullptr;` and the second assigns
// lookup("glClear") cast to that type. One new line here therefore both declares and loads a
// function. The name must be spelt exactly as the driver knows it, because it is also turned into
// the look-up string, and one entry that is not found makes the whole load fail.
#define FURROW_GL_FUNCTIONS(X)                                   \
  X(glActiveTexture, PFNGLACTIVETEXTUREPROC)                     \
  X(glAttachShader, PFNGLATTACHSHADERPROC)                       \
  X(glBindBuffer, PFNGLBINDBUFFERPROC)                           \
  X(glBindFramebuffer, PFNGLBINDFRAMEBUFFERPROC)                 \
  X(glBindRenderbuffer, PFNGLBINDRENDERBUFFERPROC)               \
  X(glBindTexture, PFNGLBINDTEXTUREPROC)                         \
  X(glBindVertexArray, PFNGLBINDVERTEXARRAYPROC)                 \
  X(glBlendFunc, PFNGLBLENDFUNCPROC)                             \
  X(glBufferData, PFNGLBUFFERDATAPROC)                           \
  X(glCheckFramebufferStatus, PFNGLCHECKFRAMEBUFFERSTATUSPROC)   \
  X(glClear, PFNGLCLEARPROC)                                     \
  X(glClearColor, PFNGLCLEARCOLORPROC)                           \
  X(glCompileShader, PFNGLCOMPILESHADERPROC)                     \
  X(glCreateProgram, PFNGLCREATEPROGRAMPROC)                     \
  X(glCreateShader, PFNGLCREATESHADERPROC)                       \
  X(glDeleteBuffers, PFNGLDELETEBUFFERSPROC)                     \
  X(glDeleteFramebuffers, PFNGLDELETEFRAMEBUFFERSPROC)           \
  X(glDeleteProgram, PFNGLDELETEPROGRAMPROC)                     \
  X(glDeleteRenderbuffers, PFNGLDELETERENDERBUFFERSPROC)         \
  X(glDeleteShader, PFNGLDELETESHADERPROC)                       \
  X(glDeleteTextures, PFNGLDELETETEXTURESPROC)                   \
  X(glDeleteVertexArrays, PFNGLDELETEVERTEXARRAYSPROC)           \
  X(glDisable, PFNGLDISABLEPROC)                                 \
  X(glDrawArrays, PFNGLDRAWARRAYSPROC)                           \
  X(glEnable, PFNGLENABLEPROC)                                   \
  X(glEnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC) \
  X(glFramebufferRenderbuffer, PFNGLFRAMEBUFFERRENDERBUFFERPROC) \
  X(glFrontFace, PFNGLFRONTFACEPROC)                             \
  X(glGenBuffers, PFNGLGENBUFFERSPROC)                           \
  X(glGenFramebuffers, PFNGLGENFRAMEBUFFERSPROC)                 \
  X(glGenRenderbuffers, PFNGLGENRENDERBUFFERSPROC)               \
  X(glGenTextures, PFNGLGENTEXTURESPROC)                         \
  X(glGenVertexArrays, PFNGLGENVERTEXARRAYSPROC)                 \
  X(glGetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC)             \
  X(glGetProgramiv, PFNGLGETPROGRAMIVPROC)                       \
  X(glGetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC)               \
  X(glGetShaderiv, PFNGLGETSHADERIVPROC)                         \
  X(glGetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC)           \
  X(glLinkProgram, PFNGLLINKPROGRAMPROC)                         \
  X(glPixelStorei, PFNGLPIXELSTOREIPROC)                         \
  X(glReadPixels, PFNGLREADPIXELSPROC)                           \
  X(glRenderbufferStorage, PFNGLRENDERBUFFERSTORAGEPROC)         \
  X(glShaderSource, PFNGLSHADERSOURCEPROC)                       \
  X(glTexImage2D, PFNGLTEXIMAGE2DPROC)                           \
  X(glTexParameteri, PFNGLTEXPARAMETERIPROC)                     \
  X(glUniform3f, PFNGLUNIFORM3FPROC)                             \
  X(glUniform4f, PFNGLUNIFORM4FPROC)                             \
  X(glUniformMatrix4fv, PFNGLUNIFORMMATRIX4FVPROC)               \
  X(glUseProgram, PFNGLUSEPROGRAMPROC)                           \
  X(glVertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC)         \
  X(glViewport, PFNGLVIEWPORTPROC)

// Further entry points of the 3D scene (shadow map, indexed models, mipmaps); all in OpenGL ES 3.0 too.
#define FURROW_GL_SCENE_FUNCTIONS(X)                               \
  X(glBlitFramebuffer, PFNGLBLITFRAMEBUFFERPROC)                   \
  X(glCullFace, PFNGLCULLFACEPROC)                                 \
  X(glDepthFunc, PFNGLDEPTHFUNCPROC)                               \
  X(glDepthMask, PFNGLDEPTHMASKPROC)                               \
  X(glDisableVertexAttribArray, PFNGLDISABLEVERTEXATTRIBARRAYPROC) \
  X(glDrawBuffers, PFNGLDRAWBUFFERSPROC)                           \
  X(glDrawElements, PFNGLDRAWELEMENTSPROC)                         \
  X(glFramebufferTexture2D, PFNGLFRAMEBUFFERTEXTURE2DPROC)         \
  X(glGenerateMipmap, PFNGLGENERATEMIPMAPPROC)                     \
  X(glGetIntegerv, PFNGLGETINTEGERVPROC)                           \
  X(glPolygonOffset, PFNGLPOLYGONOFFSETPROC)                       \
  X(glReadBuffer, PFNGLREADBUFFERPROC)                             \
  X(glUniform1f, PFNGLUNIFORM1FPROC)                               \
  X(glUniform1i, PFNGLUNIFORM1IPROC)                               \
  X(glUniform2f, PFNGLUNIFORM2FPROC)                               \
  X(glUniformMatrix3fv, PFNGLUNIFORMMATRIX3FVPROC)                 \
  X(glVertexAttrib2f, PFNGLVERTEXATTRIB2FPROC)

namespace furrow {

// NOLINTBEGIN(readability-identifier-naming): OpenGL's own names
#define FURROW_GL_DECLARE(name, type) inline type name = nullptr;
// Makes one pointer variable per entry. Being inline, each is a single variable shared by all
// source files that include this header, so one load_gl call serves them all. They are null until
// then, and calling one earlier is a call through a null pointer. When load_gl fails, the entries
// before the missing one are already set while those after it keep their old value, so after a
// false result none should be used. They live in the furrow namespace, which keeps them apart from
// global functions of the same names that an OpenGL library may export.
FURROW_GL_FUNCTIONS(FURROW_GL_DECLARE)
FURROW_GL_SCENE_FUNCTIONS(FURROW_GL_DECLARE)
#undef FURROW_GL_DECLARE
// NOLINTEND(readability-identifier-naming)

// Finds every entry point with `lookup` (the context's address look-up); false
// with the first one missing named in why.
bool load_gl(void* (*lookup)(const char* name), std::string& why);

}  // namespace furrow
