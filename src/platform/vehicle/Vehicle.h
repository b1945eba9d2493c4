// The vehicle package: a drive model on a physics body with a player-control
// switch, on-screen driving buttons, the two global steering flags, and the
// follow camera. VehicleSystem (world.service<VehicleSystem>()) keeps the live
// driving buttons for the controllers and moves the follow cameras.
#pragma once

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/vehicle/Wheels.h"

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
// NOTE: the body rides on four wheels cast as rays to the ground (see RigidBody::set_wheels), two axles
// `wheelbase` apart about the chassis collider's centre, `track` apart side to side (0: the chassis collider's
// width less 0.4 m), placed so that at rest the chassis collider's bottom rides `ground_clearance` above flat
// ground. The chassis collider is the first solid box collider on the object (without one, a 2 x 1.5 x 4 m box
// about the origin). All four wheels drive; the front ones steer. The engine pushes through the tyres with
// motor_force up to three quarters of the top speed and less and less above, nothing at max_speed
// (max_reverse_speed backwards); the brakes hold with brake_force; neither pedal leaves rolling_resistance.
// The steering narrows with speed so that a turn pulls no more than max_cornering sideways. The turn itself is
// a bicycle's: each step the body yaws at speed * tan(angle) / wheelbase, and its sideways speed is pulled
// (grip per second) to that of a body turning about its rear axle, so the turning circle and the
// answer to the steering are those of a planned path; springs, pitch, roll, engine and brakes are the wheels'.
// Accelerate moves forward (and brakes while rolling back); Brake brakes while rolling forward and reverses
// from a standstill. Without player control the vehicle brakes to a stop. A frozen or kinematic body is not
// driven. Give the chassis collider a low friction: the tyres grip, the chassis only stops against what it
// meets. A trailer is a body of its own joined to the vehicle by a ConfigurableJoint (angular_y_motion Free,
// anchored at the hitch) whose collider grips sideways and rolls forward (anisotropic_friction [1, 1, 0.02]).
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
  float rolling_resistance = 0.5f;  // m/s² of slowing with neither pedal
  float max_cornering = 6.0f;       // m/s² of sideways pull at most: fast vehicles turn wider
  // The wheels and their springs (see WheelTuning).
  float track = 0.0f;  // metres between the left and right wheels; 0: from the chassis collider
  float ground_clearance = 0.05f;
  float suspension_rest = 0.4f;
  float suspension_travel = 0.25f;
  float suspension_stiffness = 30.0f;
  float suspension_damping = 0.5f;
  float tyre_grip = 3.0f;  // the tyres' most pull, as a share of the load on them
  float roll_influence = 0.2f;
  float grip = 10.0f;  // sideways slip taken away in a turn, per second

  // The wheel objects (see WheelSet) each follow the body's wheel nearest to them (by the side and end of the
  // vehicle they are on): they turn with the distance that wheel rolled, the front ones also with its steering.
  float wheel_radius = 0.5f;  // metres, of the physics wheels (and of wheel objects whose size nothing gives)

  // Steering in -1..1 from the tilt sensor (accelerometer mode) and the wheel (steering-wheel mode).
  static inline float tilt = 0.0f;
  static inline float wheel = 0.0f;

  void set_player_control(bool on) { player_control = on; }
  float speed() const;                             // signed forward speed, m/s
  float steering() const { return steer_angle_; }  // the front wheels' angle now, -1..1 of max_steer_angle
  float throttle() const { return throttle_; }     // how hard the engine pushes now, 0..1 of motor_force
  float wheel_roll() const;                        // how far the first wheel has turned, degrees (within one turn)

 protected:
  void on_enable() override;
  void on_start() override;
  void on_physics_step() override;
  void on_update() override;

 private:
  float button(DrivingButtonKind kind) const;
  void mount_wheels();
  RigidBody* body_ = nullptr;
  VehicleSystem* system_ = nullptr;
  float steer_ = 0.0f;        // the steering asked for, -1..1
  float steer_angle_ = 0.0f;  // the steering given, narrowed with speed
  float throttle_ = 0.0f;
  WheelSet wheel_objects_;
  std::vector<std::size_t> wheel_of_;  // the body's wheel each wheel object follows
  float rolled_before_[4] = {};        // the physics wheels' turn before the last step, radians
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
