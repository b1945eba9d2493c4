/*
 * Spins wheel objects by the distance their own vehicle object moved, without asking the physics
 * wheels. on_start gathers the wheels by name with their rest rotation, then a second walk swaps
 * the fallback radius for one measured from the model's mesh. turn relies on that start position
 * and list, so it does nothing before the start.
 */
#include "platform/vehicle/WheelSpin.h"

#include <cmath>
#include <functional>

#include "platform/core/Reflect.h"
#include "platform/render/Model.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow {

namespace {

// The largest distance of a mesh's points from its node's x axis.
float radius_about_x(const ModelMesh& mesh) {
  // Squares are compared and the root taken once; a mesh without points gives 0.
  float r2 = 0;
  for (const ModelPart& p : mesh.parts)
    for (const ModelVertex& v : p.vertices)
      r2 = std::max(r2, v.position[1] * v.position[1] + v.position[2] * v.position[2]);
  return std::sqrt(r2);
}

}  // namespace

void WheelSpin::reflect(Reflector<WheelSpin>& r) { r.field("radius", &WheelSpin::radius); }
FURROW_IMPLEMENT(WheelSpin)

void WheelSpin::on_start() {
  controller_ = object().get_component<VehicleController>();
  last_ = transform().position();
  wheels_.clear();
  std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
    for (int i = 0; i < o.child_count(); ++i) {
      SceneObject& c = *o.child(i);
      if (c.name().starts_with("Wheel"))
        wheels_.push_back({&c, c.transform().local_rotation(), radius, 0, c.name().starts_with("WheelF")});
      walk(c);
    }
  };
  walk(object());
  // Model nodes know their mesh: the wheel's own size.
  std::function<void(SceneObject&)> sizes = [&](SceneObject& o) {
    for (Renderer* r : o.get_components<Renderer>()) {
      const ModelData* data = r->model_data().get();
      if (!data) continue;
      for (std::size_t i = 0; i < r->model_nodes().size() && i < data->nodes.size(); ++i) {
        int mesh = data->nodes[i].mesh;
        SceneObject* node = r->model_nodes()[i].get();
        if (mesh < 0 || !node) continue;
        // The floor of 0.05 keeps an empty or tiny mesh from making the division in turn blow up.
        for (Wheel& w : wheels_)
          if (w.object.get() == node)
            w.radius = std::max(0.05f, radius_about_x(data->meshes[static_cast<std::size_t>(mesh)]));
      }
    }
    for (int i = 0; i < o.child_count(); ++i) sizes(*o.child(i));
  };
  sizes(object());
}

void WheelSpin::turn() {
  if (!started()) return;
  Vec3 now = transform().position();
  // Signed, so reversing spins the wheels back, and sliding sideways adds nothing.
  float rolled = dot(now - last_, transform().rotation().forward());
  last_ = now;
  float steer = controller_ ? controller_->steering() * controller_->max_steer_angle : 0.0f;
  for (Wheel& w : wheels_) {
    SceneObject* o = w.object.get();
    if (!o) continue;
    // Half a metre on a 0.5 m wheel is one radian, 57.3 degrees.
    w.angle = std::fmod(w.angle + rolled / w.radius * (180.0f / 3.14159265f), 360.0f);
    Quat turn = w.front ? Quat::axis_angle({0, 1, 0}, steer) : Quat::identity();
    // Built from the rest rotation each time, so rounding does not pile up in the pose.
    o->transform().set_local_rotation(w.rest * turn * Quat::axis_angle({1, 0, 0}, w.angle));
  }
}

}  // namespace furrow
