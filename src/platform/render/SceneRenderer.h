// Draws the 3D scene with OpenGL 3.3: every enabled mesh and skinned-mesh
// renderer of an active object, seen from the active camera, with a sun, a
// little ambient light, haze, and a ground.
#pragma once

#include <array>
#include <string>

#include "platform/render/Mat4.h"
#include "platform/render/Renderers.h"

namespace furrow {

class World;

// Among enabled cameras of active objects, the one with the highest depth
// (the last one found wins a tie); nullptr when none.
const Camera* active_camera(const World& world);

class SceneRenderer {
 public:
  SceneRenderer() = default;
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Needs a current OpenGL 3.3 context; false (with why) when shaders do not build.
  bool init(std::string& why);
  // Draws into the bound framebuffer of the given size in pixels.
  void draw(const World& world, int width, int height);
  Colour sky{0.55f, 0.75f, 0.95f, 1};
  Colour ground{0.36f, 0.55f, 0.25f, 1};
  int drawn_last_frame() const { return drawn_; }

 private:
  void draw_mesh(MeshKind kind, const Mat4& model, Colour c);
  unsigned program_ = 0;
  std::array<unsigned, 6> vaos_{};
  std::array<unsigned, 6> vbos_{};
  std::array<int, 6> counts_{};
  int u_mvp_ = -1, u_model_ = -1, u_colour_ = -1, u_eye_ = -1;
  Mat4 view_proj_;
  Vec3 eye_{};
  int drawn_ = 0;
};

}  // namespace furrow
