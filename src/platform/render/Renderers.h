// What the renderer draws: mesh renderers, skinned-mesh renderers and cameras.
// Headless runs keep the flags and the look; the windowed game draws them.
#pragma once

#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace furrow {

enum class MeshKind { Box, Sphere, Cylinder, Capsule, Plane, Cone };

struct Colour {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Colour&) const = default;
};

// The look shared by both renderers.
class Renderer : public Behaviour {
 public:
  MeshKind mesh = MeshKind::Box;
  Vec3 size{1, 1, 1};  // local size of the shape before the object's scale
  Vec3 offset{};
  Colour colour;
  std::string texture;  // a picture in content/, or empty
};

class MeshRenderer : public Renderer {
  FURROW_BEHAVIOUR(MeshRenderer)
};

// A figure's body (farmers, animals); same look data, its own enabled flag.
class SkinnedMeshRenderer : public Renderer {
  FURROW_BEHAVIOUR(SkinnedMeshRenderer)
};

class Camera : public Behaviour {
  FURROW_BEHAVIOUR(Camera)

 public:
  float field_of_view = 60.0f;  // vertical, degrees
  float near_plane = 0.3f;
  float far_plane = 1000.0f;
  int depth = 0;  // among enabled cameras of active objects, the highest depth draws
};

// The object tagged "MainCamera" (active), or nullptr.
SceneObject* main_camera_object(const World& world);

}  // namespace furrow
