/*
 * Finds the wheel objects under a body and poses them for a distance rolled. WheelSet::pose works
 * from the whole distance, not from the last pose, so its callers keep the running total.
 * TrailerWheels does this for a body without driven wheels: physics steps sum its forward speed,
 * and each frame shows a blend of the last two sums.
 */
#include "platform/vehicle/Wheels.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Reflect.h"
#include "platform/physics/Physics.h"
#include "platform/render/Model.h"
#include "platform/render/Renderers.h"

namespace furrow {

namespace {

// The largest distance of a mesh's points from its node's x axis.
float radius_about_x(const ModelMesh& mesh) {
  float r2 = 0;
  for (const ModelPart& p : mesh.parts)
    for (const ModelVertex& v : p.vertices)
      r2 = std::max(r2, v.position[1] * v.position[1] + v.position[2] * v.position[2]);
  return std::sqrt(r2);
}

// A wheel's own radius: its shape's (a cylinder on its side), or its mesh's when it is a model's node.
float radius_of(const SceneObject& wheel, float fallback) {
  const float scale = std::fabs(wheel.transform().lossy_scale().z);  // z lies across the tread in both
  // The shape's size is a diameter, so 0.8 across at scale 1 gives 0.4.
  for (const Renderer* r : wheel.get_components<Renderer>())
    if (r->model.empty()) return 0.5f * std::max(r->size.x, r->size.z) * scale;
  // A model's nodes are listed by the renderer of some object above them, so the search climbs the
  // parents.
  for (const SceneObject* o = wheel.parent(); o; o = o->parent())
    for (const Renderer* r : o->get_components<Renderer>()) {
      const ModelData* data = r->model_data().get();
      if (!data) continue;
      const std::vector<ObjectRef>& nodes = r->model_nodes();
      for (std::size_t i = 0; i < nodes.size() && i < data->nodes.size(); ++i)
        if (nodes[i].get() == &wheel && data->nodes[i].mesh >= 0)
          return radius_about_x(data->meshes[static_cast<std::size_t>(data->nodes[i].mesh)]) * scale;
    }
  return fallback;
}

// "Wheels" is taken as a group, so find looks inside it.
bool is_wheel(const SceneObject& o) { return o.name().starts_with("Wheel") && o.name() != "Wheels"; }

}  // namespace

void WheelSet::find(SceneObject& body, float fallback_radius) {
  wheels_.clear();
  const Transform& bt = body.transform();
  const Quat to_local = bt.rotation().inverse();
  auto walk = [&](auto& self, SceneObject& o) -> void {
    for (SceneObject* c : o.transform().children()) {
      // A child with its own body, such as a trailer, is skipped with everything below it.
      if (c->get_component<RigidBody>()) continue;
      // The search stops at a wheel: what lies below it already turns with it.
      if (!is_wheel(*c)) {
        self(self, *c);
        continue;
      }
      // The offset in the body's own axes, whose signs tell left from right and front from rear.
      const Vec3 at = to_local.rotate(c->transform().position() - bt.position());
      wheels_.push_back(
          {ObjectRef(c), c->transform().local_rotation(), at, std::max(0.05f, radius_of(*c, fallback_radius))});
    }
  };
  walk(walk, body);
}

void WheelSet::pose(std::size_t i, float metres, float steer_degrees) const {
  const Wheel& w = wheels_[i];
  SceneObject* o = w.object.get();
  if (!o) return;
  // Brought within half a turn: 2 m on a 0.5 m wheel is 229.2 degrees, set as -130.8.
  const float degrees = std::remainder(metres / w.radius * kRadToDeg, 360.0f);
  Quat turn = Quat::axis_angle({1, 0, 0}, degrees);
  // Spin first, then steering; swapped, a steered wheel would spin about the unsteered axle.
  if (steer_degrees != 0) turn = Quat::axis_angle({0, 1, 0}, steer_degrees) * turn;
  const Quat now = (turn * w.rest).normalized();
  // A wheel that has not turned is left alone: a pose set anew makes the physics look for moved objects.
  if (o->transform().local_rotation() != now) o->transform().set_local_rotation(now);
}

// ---- TrailerWheels ----

void TrailerWheels::reflect(Reflector<TrailerWheels>& r) { r.field("radius", &TrailerWheels::radius); }
FURROW_IMPLEMENT(TrailerWheels)

void TrailerWheels::on_enable() { body_ = object().get_component<RigidBody>(); }

void TrailerWheels::on_start() { set_.find(object(), radius); }

void TrailerWheels::on_physics_step() {
  // The old total must be kept before adding, as on_update blends between the two.
  rolled_before_ = rolled_;
  if (body_) rolled_ += dot(body_->velocity(), transform().forward()) * time().delta;
}

void TrailerWheels::on_update() {
  const float shown = rolled_before_ + (rolled_ - rolled_before_) * step_share(time());
  // A standing trailer gets no new poses.
  if (shown == posed_) return;
  posed_ = shown;
  for (std::size_t i = 0; i < set_.wheels().size(); ++i) set_.pose(i, shown, 0.0f);
}

}  // namespace furrow
