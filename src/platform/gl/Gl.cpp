#include "platform/gl/Gl.h"

namespace furrow {

bool load_gl(void* (*lookup)(const char* name), std::string& why) {
// NOLINTBEGIN(bugprone-macro-parentheses): `type` is a type and `name` a variable, neither takes parentheses
#define FURROW_GL_LOAD(name, type)              \
  name = reinterpret_cast<type>(lookup(#name)); \
  if (!name) {                                  \
    why = "the OpenGL driver has no " #name;    \
    return false;                               \
  }
  // NOLINTEND(bugprone-macro-parentheses)
  FURROW_GL_FUNCTIONS(FURROW_GL_LOAD)
  FURROW_GL_SCENE_FUNCTIONS(FURROW_GL_LOAD)
#undef FURROW_GL_LOAD
  return true;
}

}  // namespace furrow
