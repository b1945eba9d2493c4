// The 3D scene's shaders. Each is written once, without its version line, in the
// part of GLSL that OpenGL 3.3 core and OpenGL ES 3.0 share, so that the same
// drawing code can run on a phone's GPU; a test compiles every one as GLSL ES 3.00.
#pragma once

#include <string>
#include <vector>

namespace furrow {

struct ShaderSource {
  const char* name;  // "scene.vert", "sky.frag", ...
  bool fragment;
  const char* body;  // the source after its version line
};

// Every shader the window builds: the scene renderer's and the minimap's.
const std::vector<ShaderSource>& scene_shaders();
// The source of the shader named `name` (one of scene_shaders()) for the desktop
// ("#version 330 core") or for OpenGL ES ("#version 300 es").
std::string shader_text(const char* name, bool es);

}  // namespace furrow
