// NOTE: interim bodies without a simulation; the Bullet world replaces this file.
#include "platform/physics/Physics.h"

#include "platform/core/Reflect.h"

namespace furrow {

template <>
struct EnumTraits<ColliderShape> {
  static const EnumTable& table() {
    static const EnumTable t{"ColliderShape", {{"Box", 0}, {"Sphere", 1}, {"Capsule", 2}}};
    return t;
  }
};
template <>
struct EnumTraits<Constraint> {
  static const EnumTable& table() {
    static const EnumTable t{"Constraint",
                             {{"None", 0}, {"FreezePosition", 7}, {"FreezeRotation", 56}, {"FreezeAll", 63}}};
    return t;
  }
};

struct RigidBody::Impl {
  Vec3 velocity{};
  Vec3 angular{};
};

void RigidBody::reflect(Reflector<RigidBody>& r) {
  r.field("mass", &RigidBody::mass)
      .field("drag", &RigidBody::drag)
      .field("angular_drag", &RigidBody::angular_drag)
      .field("use_gravity", &RigidBody::use_gravity)
      .field("is_kinematic", &RigidBody::is_kinematic)
      .field("constraints", &RigidBody::constraints);
}
FURROW_IMPLEMENT(RigidBody)

Vec3 RigidBody::velocity() const { return impl_ ? impl_->velocity : Vec3{}; }
void RigidBody::set_velocity(Vec3 v) {
  if (impl_) impl_->velocity = v;
}
Vec3 RigidBody::angular_velocity() const { return impl_ ? impl_->angular : Vec3{}; }
void RigidBody::set_angular_velocity(Vec3 v) {
  if (impl_) impl_->angular = v;
}
void RigidBody::set_drag(float d) { drag = d; }
void RigidBody::set_angular_drag(float d) { angular_drag = d; }
void RigidBody::set_constraints(Constraint c) { constraints = c; }
void RigidBody::move_position(Vec3 p) { transform().set_position(p); }
void RigidBody::move_rotation(Quat q) { transform().set_rotation(q); }
void RigidBody::add_force(Vec3) {}
void RigidBody::add_impulse(Vec3) {}
void RigidBody::on_enable() {
  if (!impl_) impl_ = new Impl();
}
// The interim body keeps nothing while disabled (and so frees its state when its object goes).
void RigidBody::on_disable() {
  delete impl_;
  impl_ = nullptr;
}

struct Collider::Impl {};
void Collider::reflect(Reflector<Collider>& r) {
  r.field("shape", &Collider::shape)
      .field("center", &Collider::center)
      .field("size", &Collider::size)
      .field("radius", &Collider::radius)
      .field("height", &Collider::height)
      .field("is_trigger", &Collider::is_trigger);
}
FURROW_IMPLEMENT(Collider)
void Collider::on_enable() {}
void Collider::on_disable() {}

struct ConfigurableJoint::Impl {};
void ConfigurableJoint::reflect(Reflector<ConfigurableJoint>& r) {
  r.field("connected_body", &ConfigurableJoint::connected_body);
}
FURROW_IMPLEMENT(ConfigurableJoint)
void ConfigurableJoint::set_connected_body(RigidBody* body) { connected_body = Ref<RigidBody>(body); }
void ConfigurableJoint::on_enable() {}
void ConfigurableJoint::on_disable() {}

}  // namespace furrow
