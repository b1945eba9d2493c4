// What the renderer draws: mesh renderers, skinned-mesh renderers and cameras.
// Headless runs keep the flags and the look; the windowed game draws them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace furrow {

enum class MeshKind { Box, Sphere, Cylinder, Capsule, Plane, Cone };

struct Colour {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Colour&) const = default;
};

struct ModelData;

// The look shared by both renderers: a built-in shape, or a model file.
// NOTE: a model's node tree becomes child objects (named as in the file) when the
// renderer's object first becomes active, so that behaviours can turn wheels and
// switch doors; the renderer draws each node's mesh where its object stands, and
// switching the renderer off hides the whole model.
class Renderer : public Behaviour {
 public:
  MeshKind mesh = MeshKind::Box;
  Vec3 size{1, 1, 1};  // local size of the shape before the object's scale; a model is stretched by it
  Vec3 offset{};       // where the shape's centre, or the model's origin, stands on the object
  Colour colour;
  std::string texture;  // a picture in content/, or empty
  // Above 0, a shape's texture runs across its width (once) and along its length (one repeat every this many
  // metres), as a road's markings do; at 0 it is laid in world coordinates.
  float texture_along = 0;
  std::string model;         // a .glb file in content/ ("models/tractor.glb"); when set, drawn instead of the shape
  Colour paint{1, 1, 1, 0};  // with alpha above 0: replaces the colour of the model's "Paint" material

  // The model read for `model`, once the object has been active (null before, or when it can't be read).
  const std::shared_ptr<const ModelData>& model_data() const { return model_data_; }
  // The node objects, one per node of the model (empty handles for nodes since let go).
  const std::vector<ObjectRef>& model_nodes() const { return nodes_; }

 protected:
  void on_create() override;

 private:
  std::shared_ptr<const ModelData> model_data_;
  std::vector<ObjectRef> nodes_;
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
