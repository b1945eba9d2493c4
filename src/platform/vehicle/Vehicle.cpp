#include "platform/vehicle/Vehicle.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace furrow {

template <>
struct EnumTraits<DrivingButtonKind> {
  static const EnumTable& table() {
    static const EnumTable t{"DrivingButtonKind", {{"Accelerate", 0}, {"Brake", 1}, {"Left", 2}, {"Right", 3}}};
    return t;
  }
};

void DrivingButton::reflect(Reflector<DrivingButton>& r) {
  r.field("kind", &DrivingButton::kind).field("pressed", &DrivingButton::pressed).field("input", &DrivingButton::input);
}
FURROW_IMPLEMENT(DrivingButton)

void VehicleController::reflect(Reflector<VehicleController>& r) {
  r.field("player_control", &VehicleController::player_control)
      .field("motor_force", &VehicleController::motor_force)
      .field("brake_force", &VehicleController::brake_force)
      .field("max_speed", &VehicleController::max_speed)
      .field("max_reverse_speed", &VehicleController::max_reverse_speed)
      .field("max_steer_angle", &VehicleController::max_steer_angle)
      .field("wheelbase", &VehicleController::wheelbase);
}
FURROW_IMPLEMENT(VehicleController)

float VehicleController::speed() const {
  RigidBody* body = object().get_component<RigidBody>();
  return body ? dot(body->velocity(), transform().forward()) : 0.0f;
}

void VehicleController::on_physics_step() {}

void FollowCamera::reflect(Reflector<FollowCamera>& r) {
  r.field("target", &FollowCamera::target)
      .field("distance", &FollowCamera::distance)
      .field("height", &FollowCamera::height)
      .field("look_height", &FollowCamera::look_height)
      .field("smoothing", &FollowCamera::smoothing);
}
FURROW_IMPLEMENT(FollowCamera)

void FollowCamera::follow(float dt) {
  SceneObject* t = target.get();
  if (!t) return;
  const Transform& tt = t->transform();
  Vec3 fwd = tt.forward();
  fwd.y = 0;
  fwd = fwd.length() > 1e-4f ? fwd.normalized() : Vec3{0, 0, 1};
  Vec3 want = tt.position() - fwd * distance + Vec3{0, height, 0};
  Transform& me = transform();
  float k = smoothing <= 0 ? 1.0f : std::min(1.0f, smoothing * dt);
  Vec3 pos = me.position() + (want - me.position()) * k;
  me.set_position(pos);
  Vec3 look = tt.position() + Vec3{0, look_height, 0} - pos;
  if (look.length() > 1e-4f) {
    float yaw = std::atan2(look.x, look.z) * kRadToDeg;
    float pitch = -std::atan2(look.y, std::sqrt(look.x * look.x + look.z * look.z)) * kRadToDeg;
    me.set_rotation(Quat::euler(pitch, yaw, 0));
  }
}

}  // namespace furrow
