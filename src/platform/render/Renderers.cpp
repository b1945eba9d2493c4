/*
 * Holds the scene-file side of what gets drawn: it reads shape names and colours, registers the
 * fields of renderers and cameras, and grows a model's node tree into scene objects. The look
 * fields are loaded first, and on_create then uses `model`, `offset` and `size` to build the
 * children.
 */
#include "platform/render/Renderers.h"

#include <nlohmann/json.hpp>

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/render/Model.h"
#include "platform/render/RenderCodecs.h"

namespace furrow {

const EnumTable& EnumTraits<MeshKind>::table() {
  // These numbers must follow the declaration order of MeshKind, whose enumerators count from 0.
  static const EnumTable t{"MeshKind",
                           {{"Box", 0}, {"Sphere", 1}, {"Cylinder", 2}, {"Capsule", 3}, {"Plane", 4}, {"Cone", 5}}};
  return t;
}

void FieldCodec<Colour>::load(Colour& out, const nlohmann::json& j, LoadSink& sink) {
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    // Alpha stays 1 when three numbers are given. `out` is written only after every component has
    // passed, so a bad entry leaves it as it was.
    float v[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) {
        sink.error("colour components must be numbers from 0 to 1");
        return;
      }
      v[i] = j[i].get<float>();
    }
    out = {v[0], v[1], v[2], v[3]};
    return;
  }
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      // "#ff8000" has (7 - 1) / 2 = 3 pairs, 255, 128 and 0, which become 1, 0.502 and 0; alpha
      // keeps 255, so 1.
      unsigned int parts[4] = {255, 255, 255, 255};
      bool ok = true;
      for (std::size_t i = 0; i < (s.size() - 1) / 2; ++i) {
        char* end = nullptr;
        std::string byte = s.substr(1 + 2 * i, 2);
        parts[i] = static_cast<unsigned int>(std::strtoul(byte.c_str(), &end, 16));
        // strtoul stops at the first character that is not a hex digit, so an `end` short of the
        // terminator marks a bad pair. Such a string falls through to the error at the bottom.
        ok = ok && end && *end == '\0';
      }
      if (ok) {
        out = {parts[0] / 255.0f, parts[1] / 255.0f, parts[2] / 255.0f, parts[3] / 255.0f};
        return;
      }
    }
  }
  sink.error("expected a colour [r, g, b(, a)] or \"#rrggbb(aa)\", got " + j.dump());
}

// Both renderers carry the same look.
template <class T>
static void reflect_look(Reflector<T>& r) {
  // Each concrete renderer has its own Reflector type, hence the template; a look field added here
  // becomes readable for both.
  r.field("mesh", &T::mesh)
      .field("size", &T::size)
      .field("offset", &T::offset)
      .field("colour", &T::colour)
      .field("texture", &T::texture)
      .field("texture_along", &T::texture_along)
      .field("model", &T::model)
      .field("paint", &T::paint);
}

void Renderer::on_create() {
  if (model.empty()) return;
  model_data_ = load_model(model);
  // A model that can't be read leaves the renderer without node objects.
  if (!model_data_) return;
  nodes_.clear();
  nodes_.reserve(model_data_->nodes.size());
  for (const ModelNode& n : model_data_->nodes) {
    // Parents come before their children in the model, so the parent's handle is already in
    // nodes_. One handle is added per node, in order, which keeps nodes_ and the model's nodes on
    // the same indices.
    SceneObject* parent = n.parent < 0 ? &object() : nodes_[static_cast<std::size_t>(n.parent)].get();
    SceneObject& o = world().create_object(n.name, parent);
    // The model's top nodes stand where the look puts it: moved by `offset`, stretched by `size`.
    const bool top = n.parent < 0;
    // Only top nodes take the look, since children inherit it through their parent. With size {2,
    // 2, 2} and offset {0, 1, 0}, a top node at {1, 0, 0} lands at {2, 1, 0}.
    o.transform().set_local_position(top ? offset + scale_by(size, n.position) : n.position);
    o.transform().set_local_rotation(n.rotation);
    o.transform().set_local_scale(top ? scale_by(size, n.scale) : n.scale);
    nodes_.emplace_back(&o);
  }
}

void MeshRenderer::reflect(Reflector<MeshRenderer>& r) { reflect_look(r); }
FURROW_IMPLEMENT(MeshRenderer)

void SkinnedMeshRenderer::reflect(Reflector<SkinnedMeshRenderer>& r) { reflect_look(r); }
FURROW_IMPLEMENT(SkinnedMeshRenderer)

void Camera::reflect(Reflector<Camera>& r) {
  r.field("field_of_view", &Camera::field_of_view)
      .field("near_plane", &Camera::near_plane)
      .field("far_plane", &Camera::far_plane)
      .field("depth", &Camera::depth);
}
FURROW_IMPLEMENT(Camera)

SceneObject* main_camera_object(const World& world) { return world.find_with_tag("MainCamera"); }

}  // namespace furrow
