// Physics on Bullet: rigid bodies, colliders (solid or trigger volumes) and a
// configurable joint, simulated by the world's PhysicsWorld at the fixed step.
// Trigger and collision events reach the behaviours of both objects at
// physics-step rate, naming the other object.
//
// NOTE: what a scene author can rely on.
//  - A collider belongs to the nearest enabled RigidBody on its own object or an
//    ancestor: solid colliders form that body's shape, trigger colliders ride on it.
//    A collider with no body above it is static; game code may still move it
//    (its object's pose is watched every step).
//  - A pair reports only when at least one side belongs to a RigidBody (kinematic
//    bodies count). Two static colliders never report, whatever they are: give a
//    figure that is moved by code a kinematic body if it must meet static volumes.
//    Colliders of the same body never report against each other.
//  - If either collider of a pair is a trigger, the pair reports enter and leave
//    (trigger vs solid and trigger vs trigger alike). Two solid colliders report
//    collision enter once per touch.
//  - An event goes to the object owning the collider and, when that collider rides
//    on a body of another object, to the body's object too; `other` is always the
//    object owning the other collider.
//  - Disabling a collider, deactivating or destroying its object ends its contacts
//    at once and silently: no leave event goes to either side, and events of that
//    collider still waiting in the same step are dropped (an event whose delivery
//    has begun still reaches both sides). If the collider comes back while still
//    overlapping, the next step reports enter again; leaving and entering again
//    also reports again.
//  - Game code that sets a transform teleports: bodies and colliders on or below
//    that object are moved there before the next step (a body keeps its velocity).
//    Bodies write their pose back to their transform after every step.
//  - Events of a step describe the poses at the start of that step; leave events of
//    a step are delivered before its enter events.
//  - Bodies are drawn between steps (Transform::drawn_position): each frame, after
//    tweens and before the follow cameras, a body's drawn pose is set between its
//    poses at the last two steps, by the share of a step the frame's time has reached
//    past the earlier. A body teleported by game code is drawn at its new pose at once
//    and is never drawn between the old pose and the new.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/World.h"

namespace furrow {

class PhysicsWorld;

// Per-axis freezes; "freeze" is all six, "unfreeze" none. Axes are world axes.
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

// A wheel that carries a body on a ray cast down to the ground: where its suspension is mounted (in the body's
// object space, the ray going down that object's -y), its radius, and whether it steers.
struct WheelPlacement {
  Vec3 mount{};
  float radius = 0.5f;
  bool steered = false;
};

// How the wheels of one body spring and grip.
// NOTE: stiffness is per kilogram of the body (newtons per metre per kg, spread over the wheels), so one tuning
// carries a light and a heavy vehicle to the same sag: n wheels at rest are compressed by g / (n * stiffness).
// Damping is a share of critical damping. Grip is the most a tyre pulls, as a share of the load on it.
struct WheelTuning {
  float rest_length = 0.4f;  // metres of spring below the mount, unloaded
  float travel = 0.3f;       // metres the spring may give or stretch from there
  float stiffness = 30.0f;
  float damping = 0.4f;
  float grip = 1.2f;
  float roll_influence = 0.3f;  // 0: cornering forces act at the centre of mass (no body roll); 1: at the road
};

// A wheel now: how far it has turned about its axle and about the upright (radians), and its spring.
struct WheelState {
  float rotation = 0.0f;
  float steering = 0.0f;
  bool on_ground = false;
  float suspension = 0.0f;  // metres of spring below the mount
};

class RigidBody : public Behaviour {
  FURROW_BEHAVIOUR(RigidBody)

 public:
  RigidBody() = default;
  ~RigidBody() override;

  float mass = 1.0f;
  // NOTE: drag and angular drag slow the body by a factor 1 / (1 + drag * dt) per
  // step, so 0 keeps the speed, 1 takes off about two thirds in a second, and 25
  // all but stops it within half a second.
  float drag = 0.0f;
  float angular_drag = 0.05f;
  bool use_gravity = true;
  bool is_kinematic = false;  // moved by game code only; pushes dynamic bodies
  Constraint constraints = Constraint::None;

  Vec3 velocity() const;
  // Frozen axes keep a zero velocity.
  void set_velocity(Vec3 v);
  Vec3 angular_velocity() const;  // radians per second, world axes
  void set_angular_velocity(Vec3 v);
  void set_drag(float d);
  void set_angular_drag(float d);
  void set_constraints(Constraint c);
  void freeze() { set_constraints(Constraint::FreezeAll); }
  void unfreeze() { set_constraints(Constraint::None); }
  bool frozen() const { return constraints == Constraint::FreezeAll; }
  // The body's pose (that of its object, written back after every step).
  Vec3 position() const;
  Quat rotation() const;
  // Moves the body to a pose in the coming physics step: a kinematic body travels
  // there (pushing what it meets), a dynamic body is placed there and keeps its
  // velocity. Contacts are reported from the new pose. Without a physics world the
  // transform is set at once.
  void move_position(Vec3 p);
  void move_rotation(Quat q);
  void add_force(Vec3 f);          // newtons, for the coming step
  void add_torque(Vec3 t);         // newton metres, for the coming step
  void add_impulse(Vec3 impulse);  // an instant change of momentum
  // Whether the body takes part in a physics world's simulation now.
  bool in_simulation() const;

  // Wheels on rays: the body rides on their springs and is pushed, braked and steered through their tyres.
  // NOTE: the rays meet static colliders and kinematic bodies, never trigger volumes or dynamic bodies (the
  // body's own colliders and what it pushes or pulls meet it as solids do). A kinematic or frozen body's wheels
  // do nothing. set_wheels replaces the wheels; the controls hold until changed: engine force and brake force
  // are newtons for the whole body, spread over the wheels on the ground, steering is the steered wheels' angle.
  void set_wheels(std::vector<WheelPlacement> wheels, const WheelTuning& tuning);
  void drive_wheels(float engine_force, float brake_force, float steering_radians);
  std::size_t wheel_count() const;
  WheelState wheel(std::size_t index) const;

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
  Collider() = default;
  ~Collider() override;

  // NOTE: the shape fields and is_trigger are read when the collider comes alive
  // (enabled, its object activated) and when its object's pose or scale changes;
  // switch it off and on to apply other edits.
  ColliderShape shape = ColliderShape::Box;
  Vec3 center{};
  Vec3 size{1, 1, 1};   // box
  float radius = 0.5f;  // sphere, capsule
  float height = 2.0f;  // capsule, along y, caps included
  bool is_trigger = false;
  float friction = 0.6f;
  float bounciness = 0.0f;
  // Friction scale along the object's own x, y, z: a wheeled trailer grips sideways
  // and rolls forward with [1, 1, 0.02]. On a body, its first solid collider decides.
  Vec3 anisotropic_friction{1, 1, 1};

  // NOTE: disabling the collider (set_enabled(false)) ends its contacts; no
  // further enter events come from it until it is enabled again.

  // The body this collider is part of, or nullptr when static (or not simulated).
  RigidBody* attached_body() const;
  bool in_simulation() const;

  struct Impl;
  Impl* impl() const { return impl_; }

 protected:
  void on_enable() override;
  void on_disable() override;

 private:
  Impl* impl_ = nullptr;
  friend class PhysicsWorld;
};

enum class JointMotion { Locked, Free };

// Joins this object's body to a connected body; setting the connected body at
// run time hitches (the tractor hitches an implement that way), clearing it lets go.
// NOTE: the joint holds the two bodies in the relative pose they have when it
// connects, on the axes that are locked (axes of this object's frame, about
// `anchor`). Without a connected body it does nothing. The joined bodies do not
// collide with each other.
class ConfigurableJoint : public Behaviour {
  FURROW_BEHAVIOUR(ConfigurableJoint)

 public:
  ConfigurableJoint() = default;
  ~ConfigurableJoint() override;

  Ref<RigidBody> connected_body;
  Vec3 anchor{};  // in this object's space
  JointMotion x_motion = JointMotion::Locked;
  JointMotion y_motion = JointMotion::Locked;
  JointMotion z_motion = JointMotion::Locked;
  JointMotion angular_x_motion = JointMotion::Locked;
  JointMotion angular_y_motion = JointMotion::Locked;
  JointMotion angular_z_motion = JointMotion::Locked;

  void set_connected_body(RigidBody* body);
  // Whether the joint holds the two bodies now (after the step that follows a change).
  bool connected() const;

  struct Impl;
  Impl* impl() const { return impl_; }

 protected:
  void on_enable() override;
  void on_disable() override;

 private:
  Impl* impl_ = nullptr;
  friend class PhysicsWorld;
};

// The Bullet world of one World: a frame system stepping at the fixed step and the
// service (world.service<PhysicsWorld>()) that bodies, colliders and joints join.
// NOTE: destroy the World first, or detach() before destroying this.
class PhysicsWorld final : public FrameSystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Installs itself in the world (service and frame system) and takes in the
  // physics components that are already live there.
  void attach(World& world);
  void detach();

  // One simulation step: apply what game code changed, simulate, write poses back,
  // deliver trigger and collision events.
  void physics_step(World& world, float dt) override;
  // Sets the bodies' drawn poses for this frame (before the follow cameras, which look at them).
  void late_animate(World& world) override;

  Vec3 gravity() const;
  void set_gravity(Vec3 g);

  // Counts, for tests and benchmarks.
  std::size_t body_count() const;
  std::size_t collider_count() const;
  std::size_t contact_count() const;  // touching collider pairs after the last step

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace furrow
