/*
 * Helpers for the renderers: building shader programs, uploading textures and reading pictures
 * from the content folder. Failures come back as 0 or false with the reason in why. The OpenGL
 * helpers need a current context and loaded entry points, and the caller owns the names they
 * return.
 */
#include "platform/gl/GlUtil.h"

#include "platform/core/Files.h"
#include "platform/gl/Gl.h"
#include "platform/picture/PictureDecoders.h"
#include "platform/scene/ContentLibrary.h"
#include "platform/scene/SceneLoader.h"

namespace furrow {

// OpenGL never gives a shader the name 0, so 0 can mean failure. The driver's log is cut to fit
// the buffer.
static unsigned compile(GLenum kind, const char* src, std::string& why) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    why = log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

unsigned build_program(const char* vertex_src, const char* fragment_src, std::string& why) {
  GLuint vs = compile(GL_VERTEX_SHADER, vertex_src, why);
  if (!vs) return 0;
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragment_src, why);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // A shader deleted while attached lives on until its program is deleted, so the caller has only
  // the program to free.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    why = log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// Mipmaps are made from level 0, so the upload comes first. Leaves no 2D texture bound on the
// active unit.
unsigned make_mipmapped_texture(int width, int height, const std::uint8_t* rgba, bool repeat) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glBindTexture(GL_TEXTURE_2D, 0);
  return tex;
}

// The name is checked before it is joined to a folder. Without a content library, the working
// directory is used.
bool read_content_png(const std::string& name, Picture& out, std::string& why) {
  if (!is_safe_content_name(name)) {
    why = "not a picture name of the content folder";
    return false;
  }
  std::vector<std::uint8_t> bytes;
  ContentLibrary* lib = default_content_library();
  return read_whole_file((lib ? lib->root() : std::filesystem::path(".")) / name, bytes, why) &&
         decode_png(bytes.data(), bytes.size(), out, why, 4096u * 4096u, 4096);
}

}  // namespace furrow
