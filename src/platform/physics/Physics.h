// Physics on Bullet: rigid bodies, colliders (solid or trigger volumes) and a
// configurable joint. Trigger and collision events reach the behaviours of both
// objects at physics-step rate, naming the other object.
#pragma once

#include <cstdint>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace furrow {

class PhysicsWorld;

// Per-axis freezes; "freeze" is all six, "unfreeze" none.
enum class Constraint : std::uint32_t {
  None = 0,
  FreezePositionX = 1 << 0,
  FreezePositionY = 1 << 1,
  FreezePositionZ = 1 << 2,
  FreezeRotationX = 1 << 3,
  FreezeRotationY = 1 << 4,
  FreezeRotationZ = 1 << 5,
  FreezePosition = 0b000111,
  FreezeRotation = 0b111000,
  FreezeAll = 0b111111,
};
constexpr Constraint operator|(Constraint a, Constraint b) {
  return static_cast<Constraint>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr bool has_flag(Constraint set, Constraint f) {
  return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(f)) == static_cast<std::uint32_t>(f);
}

class RigidBody : public Behaviour {
  FURROW_BEHAVIOUR(RigidBody)

 public:
  float mass = 1.0f;
  float drag = 0.0f;
  float angular_drag = 0.05f;
  bool use_gravity = true;
  bool is_kinematic = false;
  Constraint constraints = Constraint::None;

  Vec3 velocity() const;
  void set_velocity(Vec3 v);
  Vec3 angular_velocity() const;
  void set_angular_velocity(Vec3 v);
  void set_drag(float d);
  void set_angular_drag(float d);
  void set_constraints(Constraint c);
  void freeze() { set_constraints(Constraint::FreezeAll); }
  void unfreeze() { set_constraints(Constraint::None); }
  bool frozen() const { return constraints == Constraint::FreezeAll; }
  // Moves the body to a pose during the physics step (sweeping, so triggers on the way report).
  void move_position(Vec3 p);
  void move_rotation(Quat q);
  void add_force(Vec3 f);          // newtons, for this step
  void add_impulse(Vec3 impulse);  // an instant change of momentum

  struct Impl;
  Impl* impl() const { return impl_; }

 protected:
  void on_enable() override;
  void on_disable() override;

 private:
  Impl* impl_ = nullptr;
  friend class PhysicsWorld;
};

enum class ColliderShape { Box, Sphere, Capsule };

class Collider : public Behaviour {
  FURROW_BEHAVIOUR(Collider)

 public:
  ColliderShape shape = ColliderShape::Box;
  Vec3 center{};
  Vec3 size{1, 1, 1};   // box
  float radius = 0.5f;  // sphere, capsule
  float height = 2.0f;  // capsule, along y
  bool is_trigger = false;

  // NOTE: disabling the collider (set_enabled(false)) ends its contacts; no
  // further enter events come from it until it is enabled again.

  struct Impl;
  Impl* impl() const { return impl_; }

 protected:
  void on_enable() override;
  void on_disable() override;

 private:
  Impl* impl_ = nullptr;
  friend class PhysicsWorld;
};

// Joins this object's body to a connected body; setting the connected body at
// run time hitches (the tractor hitches an implement that way).
class ConfigurableJoint : public Behaviour {
  FURROW_BEHAVIOUR(ConfigurableJoint)

 public:
  Ref<RigidBody> connected_body;
  void set_connected_body(RigidBody* body);

  struct Impl;
  Impl* impl() const { return impl_; }

 protected:
  void on_enable() override;
  void on_disable() override;

 private:
  Impl* impl_ = nullptr;
  friend class PhysicsWorld;
};

}  // namespace furrow
