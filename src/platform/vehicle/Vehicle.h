// The vehicle package: a drive model on a physics body with a player-control
// switch, on-screen driving buttons, the two global steering flags, and the
// follow camera.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/physics/Physics.h"

namespace furrow {

// How steering input is read, for every vehicle (not saved).
struct SteeringFlags {
  static inline bool steering_wheel = false;
  static inline bool accelerometer = false;
};

enum class DrivingButtonKind { Accelerate, Brake, Left, Right };

// An on-screen driving button: the package reads its pressed flag and input value.
class DrivingButton : public Behaviour {
  FURROW_BEHAVIOUR(DrivingButton)

 public:
  DrivingButtonKind kind = DrivingButtonKind::Accelerate;
  bool pressed = false;
  float input = 0.0f;
};

// Drives the body of its object from the driving buttons while player control is on.
class VehicleController : public Behaviour {
  FURROW_BEHAVIOUR(VehicleController)

 public:
  bool player_control = true;  // the player-control switch
  float motor_force = 9000.0f;  // newtons at full throttle
  float brake_force = 12000.0f;
  float max_speed = 12.0f;      // m/s forward
  float max_reverse_speed = 4.0f;
  float max_steer_angle = 35.0f;  // degrees
  float wheelbase = 2.6f;

  // Steering in -1..1 from the tilt sensor (accelerometer mode) and the wheel (steering-wheel mode).
  static inline float tilt = 0.0f;
  static inline float wheel = 0.0f;

  void set_player_control(bool on) { player_control = on; }
  float speed() const;  // signed forward speed, m/s

 protected:
  void on_physics_step() override;
};

// Follows one target transform from behind and above.
class FollowCamera : public Behaviour {
  FURROW_BEHAVIOUR(FollowCamera)

 public:
  ObjectRef target;
  float distance = 9.0f;
  float height = 4.0f;
  float look_height = 1.0f;
  float smoothing = 6.0f;  // per second; 0 snaps

  void set_target(SceneObject* t) { target = ObjectRef(t); }
  // Moves the camera; the follow-camera system calls it after tweens each frame.
  void follow(float dt);
};

}  // namespace furrow
