// The vehicle package: a drive model on a physics body with a player-control
// switch, on-screen driving buttons, the two global steering flags, and the
// follow camera. VehicleSystem (world.service<VehicleSystem>()) keeps the live
// driving buttons for the controllers and moves the follow cameras.
#pragma once

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"

namespace furrow {

class VehicleSystem;

// How steering input is read, for every vehicle (not saved).
// NOTE: steering wheel wins over accelerometer; with both off the Left and Right buttons steer.
struct SteeringFlags {
  static inline bool steering_wheel = false;
  static inline bool accelerometer = false;
};

enum class DrivingButtonKind { Accelerate, Brake, Left, Right };

// An on-screen driving button: the package reads its pressed flag and input value.
// NOTE: only buttons on active objects count; a hidden control overlay drives nothing.
class DrivingButton : public Behaviour {
  FURROW_BEHAVIOUR(DrivingButton)

 public:
  DrivingButtonKind kind = DrivingButtonKind::Accelerate;
  bool pressed = false;
  float input = 0.0f;

  // What the button gives the vehicle, 0..1: its input while pressed (1 when the input is 0).
  float value() const;

 protected:
  void on_enable() override;
  void on_disable() override;
};

// Drives the body of its object from the driving buttons (and a game controller, see
// VehicleSystem::button_value) while player control is on.
// NOTE: the drive model (a kinematic bicycle on the dynamic body) sets the body's
// velocity every physics step: forward speed from throttle, brakes and rolling
// resistance, sideways speed taken away by the tyres' grip, yaw from the steering
// angle and the wheelbase (no sharper than max_cornering allows at the speed);
// gravity and collisions act as usual. It assumes its
// wheels are on the ground. Accelerate moves forward (and brakes while rolling
// back); Brake brakes while rolling forward and reverses from a standstill. Without
// player control the vehicle brakes to a stop. A frozen or kinematic body is not
// driven. Give the chassis collider a low friction so the ground does not brake it
// a second time. A trailer is a body of its own joined to the vehicle by a
// ConfigurableJoint (angular_y_motion Free, anchored at the hitch) whose collider
// grips sideways and rolls forward (anisotropic_friction [1, 1, 0.02]).
class VehicleController : public Behaviour {
  FURROW_BEHAVIOUR(VehicleController)

 public:
  bool player_control = true;   // the player-control switch
  float motor_force = 9000.0f;  // newtons at full throttle
  float brake_force = 12000.0f;
  float max_speed = 12.0f;  // m/s forward
  float max_reverse_speed = 4.0f;
  float max_steer_angle = 35.0f;  // degrees
  float wheelbase = 2.6f;
  float steer_speed = 3.0f;         // how fast the wheels turn to the wanted angle, full locks per second
  float grip = 10.0f;               // sideways slip removed, per second
  float rolling_resistance = 0.5f;  // m/s² of slowing with neither pedal
  float max_cornering = 6.0f;       // m/s² of sideways pull at most: fast vehicles turn wider

  // The wheels' objects: `wheels` turn with the distance rolled, `steered_wheels` also turn with the steering.
  // NOTE: a wheel turns about its parent's x axis (the axle) and, when steered, about its parent's y axis, from
  // the pose it has when the vehicle starts: give the wheels a parent that is aligned with the vehicle.
  std::vector<ObjectRef> wheels;
  std::vector<ObjectRef> steered_wheels;
  float wheel_radius = 0.5f;  // metres

  // Steering in -1..1 from the tilt sensor (accelerometer mode) and the wheel (steering-wheel mode).
  static inline float tilt = 0.0f;
  static inline float wheel = 0.0f;

  void set_player_control(bool on) { player_control = on; }
  float speed() const;                          // signed forward speed, m/s
  float steering() const { return steer_; }     // the wheels' angle now, -1..1 of max_steer_angle
  float throttle() const { return throttle_; }  // the accelerator as of the last physics step, 0..1
  float wheel_roll() const { return roll_; }    // how far the wheels have turned, degrees (within one turn)

 protected:
  void on_enable() override;
  void on_start() override;
  void on_physics_step() override;
  void on_update() override;

 private:
  float button(DrivingButtonKind kind) const;
  RigidBody* body_ = nullptr;
  VehicleSystem* system_ = nullptr;
  float steer_ = 0.0f;
  float throttle_ = 0.0f;
  struct Wheel {
    ObjectRef object;
    Quat rest;
    bool steered;
  };
  std::vector<Wheel> wheel_poses_;
  float roll_ = 0.0f;
};

// Follows one target transform from behind and above.
// NOTE: the camera's place behind the target follows a heading that turns
// towards the target's own at `turn_smoothing` per second, so a sharp turn swings
// the camera round instead of flicking it; it looks `look_ahead` metres in front of
// the target, which in a turn is a little into the turn. While the target tows
// something (a child of it with a joint or a body of its own: a trailer, an
// implement), the camera stands `hitched_distance` further back and `hitched_height`
// higher, so what is towed stays in view.
class FollowCamera : public Behaviour {
  FURROW_BEHAVIOUR(FollowCamera)

 public:
  ObjectRef target;
  float distance = 9.0f;
  float height = 4.0f;
  float look_height = 1.0f;
  float smoothing = 6.0f;       // per second; 0 snaps
  float turn_smoothing = 3.0f;  // per second, for the heading; 0 snaps
  float look_ahead = 3.0f;      // metres
  float hitched_distance = 5.0f;
  float hitched_height = 2.0f;

  void set_target(SceneObject* t) { target = ObjectRef(t); }
  // Moves the camera; the follow-camera system calls it after tweens each frame.
  // A new target is taken up at once, without smoothing.
  void follow(float dt);

 protected:
  void on_enable() override;
  void on_disable() override;

 private:
  ObjectId followed_{};
  Vec3 heading_{0, 0, 1};
  float hitched_ = 0;  // 0..1, eased towards whether the target tows something
};

class VehicleSystem final : public FrameSystem {
 public:
  VehicleSystem() = default;
  ~VehicleSystem() override = default;
  VehicleSystem(const VehicleSystem&) = delete;
  VehicleSystem& operator=(const VehicleSystem&) = delete;

  // Installs itself in the world (service and frame system); takes in the live buttons and cameras.
  void attach(World& world);
  void detach();

  // Every enabled follow camera follows its target.
  void late_animate(World& world) override;

  // The strongest value among the live buttons of a kind (0..1), and a game
  // controller's trigger for Accelerate and Brake.
  // NOTE: the controller works the on-screen driving controls: while none is live
  // (on foot, at a panel) its triggers and stick drive nothing.
  float button_value(DrivingButtonKind kind) const;
  // A game controller's steering, -1..1 (0 without one); it steers in every steering mode.
  float pad_steering() const;

  void add_button(DrivingButton& b);
  void remove_button(DrivingButton& b);
  void add_camera(FollowCamera& c);
  void remove_camera(FollowCamera& c);

 private:
  World* world_ = nullptr;
  std::vector<DrivingButton*> buttons_;
  std::vector<FollowCamera*> cameras_;
};

}  // namespace furrow
