/*
 * Turns driving input into the motion of a four-wheeled physics body, and moves cameras along
 * behind their targets. Buttons and cameras sign on with VehicleSystem while enabled, and it holds
 * plain pointers to them. In each physics step the controller asks it for input, turns that into
 * wheel forces and a steering angle, then corrects the body's yaw and sideways speed; the frame
 * update only poses the wheel objects between the last two steps. The controller looks the system
 * up in on_enable, so one attached later gives it no input until it is enabled again.
 */
#include "platform/vehicle/Vehicle.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/input/Gamepad.h"

namespace furrow {

template <>
struct EnumTraits<DrivingButtonKind> {
  static const EnumTable& table() {
    // The numbers must stay equal to the enumerators' own values, so a change to the enum's order
    // has to be made here too.
    static const EnumTable t{"DrivingButtonKind", {{"Accelerate", 0}, {"Brake", 1}, {"Left", 2}, {"Right", 3}}};
    return t;
  }
};

namespace {

// Below this forward speed a vehicle counts as standing (Brake then reverses, Accelerate drives on).
constexpr float kStanding = 0.5f;

// Moves x by at most step and stops at the target: 0.9 towards 1 by 0.3 gives min(1.2, 1) = 1. A
// negative step would move x away instead.
float toward(float x, float target, float step) {
  return x < target ? std::min(x + step, target) : std::max(x - step, target);
}

}  // namespace

// ---- DrivingButton ----

void DrivingButton::reflect(Reflector<DrivingButton>& r) {
  r.field("kind", &DrivingButton::kind).field("pressed", &DrivingButton::pressed).field("input", &DrivingButton::input);
}
FURROW_IMPLEMENT(DrivingButton)

float DrivingButton::value() const {
  if (!pressed) return 0.0f;
  // A pressed button with no positive input counts as fully pressed; an input of 0.4 gives 0.4 and
  // 1.7 gives 1.
  return input > 0.0f ? std::min(input, 1.0f) : 1.0f;
}

// A button enabled before the system is attached finds no service here; attach picks it up later
// in its walk over the world.
void DrivingButton::on_enable() {
  if (VehicleSystem* s = world().service<VehicleSystem>()) s->add_button(*this);
}

// The system keeps a bare pointer, so a button has to leave the list before it goes away.
void DrivingButton::on_disable() {
  if (VehicleSystem* s = world().service<VehicleSystem>()) s->remove_button(*this);
}

// ---- VehicleController ----

void VehicleController::reflect(Reflector<VehicleController>& r) {
  r.field("player_control", &VehicleController::player_control)
      .field("motor_force", &VehicleController::motor_force)
      .field("brake_force", &VehicleController::brake_force)
      .field("max_speed", &VehicleController::max_speed)
      .field("max_reverse_speed", &VehicleController::max_reverse_speed)
      .field("max_steer_angle", &VehicleController::max_steer_angle)
      .field("wheelbase", &VehicleController::wheelbase)
      .field("steer_speed", &VehicleController::steer_speed)
      .field("rolling_resistance", &VehicleController::rolling_resistance)
      .field("max_cornering", &VehicleController::max_cornering)
      .field("track", &VehicleController::track)
      .field("ground_clearance", &VehicleController::ground_clearance)
      .field("suspension_rest", &VehicleController::suspension_rest)
      .field("suspension_travel", &VehicleController::suspension_travel)
      .field("suspension_stiffness", &VehicleController::suspension_stiffness)
      .field("suspension_damping", &VehicleController::suspension_damping)
      .field("grip", &VehicleController::grip)
      .field("tyre_grip", &VehicleController::tyre_grip)
      .field("roll_influence", &VehicleController::roll_influence)
      .field("wheel_radius", &VehicleController::wheel_radius);
}
FURROW_IMPLEMENT(VehicleController)

float VehicleController::speed() const {
  // Before on_enable has stored the body it is looked up afresh, so the speed can be asked for
  // early. Sideways sliding adds nothing to it, and rolling back gives a negative value.
  RigidBody* body = body_ ? body_ : object().get_component<RigidBody>();
  return body ? dot(body->velocity(), transform().forward()) : 0.0f;
}

float VehicleController::wheel_roll() const {
  if (!body_ || body_->wheel_count() == 0) return 0.0f;
  // fmod keeps the sign: -370 degrees comes out as -10.
  return std::fmod(body_->wheel(0).rotation * kRadToDeg, 360.0f);
}

void VehicleController::on_enable() {
  body_ = object().get_component<RigidBody>();
  system_ = world().service<VehicleSystem>();
}

// The four wheels, placed about the chassis collider (see the note in the header).
void VehicleController::mount_wheels() {
  // Needs body_ to be set; on_start checks that before calling.
  const Collider* chassis = nullptr;
  for (const auto& comp : object().components())
    if (const auto* c = dynamic_cast<const Collider*>(comp.get());
        c && !c->is_trigger && c->shape == ColliderShape::Box) {
      chassis = c;
      break;
    }
  // Without one (a figure that only needs to be moved) the wheels sit about the object's origin.
  Vec3 centre{}, size{2, 1.5f, 4};
  if (chassis) {
    centre = chassis->center;
    size = chassis->size;
  }
  WheelTuning tuning;
  tuning.rest_length = suspension_rest;
  tuning.travel = suspension_travel;
  tuning.stiffness = std::max(suspension_stiffness, 0.1f);
  tuning.damping = suspension_damping;
  tuning.grip = tyre_grip;
  tuning.roll_influence = roll_influence;
  constexpr float kWheels = 4.0f;
  const float radius = std::max(wheel_radius, 0.05f);
  // The mass drops out, as the stiffness is taken per kilogram: four springs at 30 give 9.81 /
  // 120, about 0.08 m.
  const float sag = 9.81f / (kWheels * tuning.stiffness);  // how far the springs give under the vehicle at rest
  // Flat ground lies ground_clearance below the chassis bottom, and the hub one radius above the
  // ground. With the fallback box and default settings: 0 - 0.75 - 0.05 + 0.5 = -0.3.
  const float hub = centre.y - size.y * 0.5f - ground_clearance + radius;
  // The spring's top sits above the hub by its length under load, so that the sag brings the
  // chassis down to the wanted clearance: -0.3 + 0.4 - 0.08 = 0.02.
  const float mount_y = hub + std::max(suspension_rest, 0.0f) - sag;
  const float half_track = 0.5f * (track > 0 ? track : std::max(size.x - 0.4f, 0.5f));
  const float half_base = 0.5f * std::max(wheelbase, 0.1f);
  std::vector<WheelPlacement> placements;
  // This order gives the wheels their indices: 0 front left, 1 front right, 2 rear left, 3 rear
  // right. on_start and on_update count on it.
  for (float z : {half_base, -half_base})
    for (float x : {-half_track, half_track})
      placements.push_back({{centre.x + x, mount_y, centre.z + z}, radius, z > 0});
  body_->set_wheels(std::move(placements), tuning);
}

void VehicleController::on_start() {
  if (!body_) {
    log_error("VEHICLE", "VehicleController on '" + object().path() + "' needs a RigidBody on its object");
    return;
  }
  mount_wheels();
  // Each wheel object follows the body's wheel nearest to it: front left, front right, rear left, rear right.
  wheel_objects_.find(object(), wheel_radius);
  // Entry i belongs to wheel object i. One at x 0.8, z -1.3 gets 2 + 1 = 3, the rear right;
  // several objects on one corner share a wheel.
  wheel_of_.clear();
  for (const WheelSet::Wheel& w : wheel_objects_.wheels())
    wheel_of_.push_back((w.at.z > 0 ? 0u : 2u) + (w.at.x > 0 ? 1u : 0u));
}

void VehicleController::on_update() {
  // wheel_of_ holds indices up to 3, so the body must have all four wheels before they are read.
  if (!body_ || body_->wheel_count() < 4) return;
  const float radius = std::max(wheel_radius, 0.05f);
  const float steer = steer_angle_ * max_steer_angle;
  // Drawn between the last two steps, as the body is.
  const float share = step_share(time());
  for (std::size_t i = 0; i < wheel_of_.size(); ++i) {
    // The wheel's turn becomes metres through the physics radius, and pose divides by the object's
    // own radius, so a smaller wheel object spins faster over the same ground.
    const float before = rolled_before_[wheel_of_[i]], after = body_->wheel(wheel_of_[i]).rotation;
    wheel_objects_.pose(i, (before + (after - before) * share) * radius, wheel_of_[i] < 2 ? steer : 0.0f);
  }
}

float VehicleController::button(DrivingButtonKind kind) const { return system_ ? system_->button_value(kind) : 0.0f; }

void VehicleController::on_physics_step() {
  if (!body_) return;
  // Taken before this step's forces are applied, and ahead of the return for frozen bodies, so
  // that the blend in on_update does not start from an old value there.
  for (std::size_t i = 0; i < 4 && i < body_->wheel_count(); ++i) rolled_before_[i] = body_->wheel(i).rotation;
  const float dt = time().delta;
  float throttle = 0, brake = 0, steer_in = 0;
  if (player_control) {
    throttle = button(DrivingButtonKind::Accelerate);
    brake = button(DrivingButtonKind::Brake);
    if (SteeringFlags::steering_wheel) steer_in = wheel;
    else if (SteeringFlags::accelerometer) steer_in = tilt;
    else steer_in = button(DrivingButtonKind::Right) - button(DrivingButtonKind::Left);
    // The pad adds to whichever mode is on, hence the clamp: Right held (1) plus half a stick
    // (0.5) gives 1.
    if (system_) steer_in += system_->pad_steering();
    steer_in = std::clamp(steer_in, -1.0f, 1.0f);
  }
  throttle_ = throttle;
  // At 3 per second and a step of 0.02 s this moves 0.06 a step, so centre to full lock takes
  // about a third of a second. Without player control the target is 0 and the wheels straighten.
  steer_ = toward(steer_, steer_in, steer_speed * dt);
  throttle_ = 0;
  // A body that is not driven still shows its wheels turning to the steering, without the
  // narrowing for speed.
  if (body_->frozen() || body_->is_kinematic) {
    steer_angle_ = steer_;
    return;
  }

  const float vf = speed();
  const float mass = std::max(body_->mass, 0.001f);
  // The engine's push at a speed, 0..1: full up to three quarters of the top speed, nothing at it.
  auto engine = [](float v, float top) { return std::clamp(4.0f * (1.0f - v / std::max(top, 0.1f)), 0.0f, 1.0f); };
  // At most one of push and hold ends up non-zero. The engine share fades near the top: at 10.5 of
  // 12 m/s it is 4 * (1 - 0.875) = 0.5.
  float push = 0, hold = 0;
  if (!player_control || (throttle > 0 && brake > 0)) {
    hold = player_control ? std::max(throttle, brake) : 1.0f;
  } else if (throttle > 0) {
    // Rolling back at 2 m/s, Accelerate brakes; from 0.5 m/s down it already drives forward.
    if (vf < -kStanding) hold = throttle;
    else push = throttle * engine(vf, max_speed);
  } else if (brake > 0) {
    // Speed is negated so that the engine's limit compares the speed backwards with
    // max_reverse_speed.
    if (vf > kStanding) hold = brake;
    else push = -brake * engine(-vf, max_reverse_speed);
  }
  throttle_ = std::fabs(push);
  // Multiplying by the mass makes the slowing the same for a light and a heavy vehicle: 0.5 m/s²
  // on 1000 kg is 500 N. It also acts while the engine pushes.
  const float brake_newtons = hold > 0 ? hold * brake_force : rolling_resistance * mass;

  // The steering narrows so that a turn pulls at most max_cornering: tan(angle) <= max_cornering * wheelbase / v².
  const float full = std::clamp(max_steer_angle, 0.0f, 89.0f) * kDegToRad;
  // Near standstill the division by v² is skipped and full lock stays. At 10 m/s the limit is
  // atan(6 * 2.6 / 100), about 8.9 degrees; at 4 m/s it would be 44, so the full 35 holds.
  float lock = full;
  if (float v2 = vf * vf; v2 > 1e-3f)
    lock = std::min(full, std::atan(std::max(0.0f, max_cornering) * std::max(wheelbase, 0.1f) / v2));
  const float angle = steer_ * lock;
  // Stored as a share of full lock, which on_update multiplies back into degrees: 8.9 of 35 is
  // about 0.25.
  steer_angle_ = full > 0 ? angle / full : 0.0f;
  body_->drive_wheels(push * motor_force, brake_newtons, angle);

  // The turn: the body yaws as a bicycle on its wheelbase would at this speed and steering, and the sideways
  // speed is pulled towards that of a body turning about its rear axle (half a wheelbase behind the centre),
  // so the vehicle answers its steering at once and its tail does not swing out. The springs, pitch, roll,
  // engine and brakes stay with the wheels.
  const Transform& t = transform();
  const Vec3 right = t.right(), up = t.up();
  const Vec3 v = body_->velocity();
  const float vs = dot(v, right);
  const float base = std::max(wheelbase, 0.1f);
  // At 10 m/s with a tangent of 0.156 this is 0.6 rad/s, and 0.6 * 10 gives just the 6 m/s² of
  // max_cornering. Driving backwards flips the sign, as it should for a reversing vehicle.
  const float yaw_rate = vf * std::tan(angle) / base;
  const float side_target = yaw_rate * base * 0.5f;
  // Dividing, rather than subtracting grip * dt, cannot overshoot however long the step: with grip
  // 10 and 0.02 s the gap shrinks to 1 / 1.2 of itself.
  const float side = side_target + (vs - side_target) / (1.0f + std::max(0.0f, grip) * dt);
  const Vec3 w = body_->angular_velocity();
  const float yaw_now = dot(w, up);
  // A vehicle at rest is left alone, so it may sleep.
  if (std::fabs(side - vs) < 1e-4f && std::fabs(yaw_rate - yaw_now) < 1e-4f) return;
  // Only the part along the right axis changes, and below only the spin about the up axis, so what
  // the wheels do to the rest is kept.
  body_->set_velocity(v + right * (side - vs));
  body_->set_angular_velocity(w + up * (yaw_rate - yaw_now));
}

// ---- FollowCamera ----

void FollowCamera::reflect(Reflector<FollowCamera>& r) {
  r.field("target", &FollowCamera::target)
      .field("distance", &FollowCamera::distance)
      .field("height", &FollowCamera::height)
      .field("look_height", &FollowCamera::look_height)
      .field("smoothing", &FollowCamera::smoothing)
      .field("turn_smoothing", &FollowCamera::turn_smoothing)
      .field("look_ahead", &FollowCamera::look_ahead)
      .field("hitched_distance", &FollowCamera::hitched_distance)
      .field("hitched_height", &FollowCamera::hitched_height);
}
FURROW_IMPLEMENT(FollowCamera)

void FollowCamera::on_enable() {
  if (VehicleSystem* s = world().service<VehicleSystem>()) s->add_camera(*this);
}

void FollowCamera::on_disable() {
  if (VehicleSystem* s = world().service<VehicleSystem>()) s->remove_camera(*this);
}

namespace {

// Whether a target tows something: a child with a joint or a body of its own.
bool tows(const SceneObject& t) {
  // Direct children only, and inactive ones are passed over, so a hidden implement does not push
  // the camera back.
  for (int i = 0; i < t.child_count(); ++i) {
    const SceneObject& c = *t.child(i);
    if (c.active_in_hierarchy() && (c.get_component<ConfigurableJoint>() || c.get_component<RigidBody>())) return true;
  }
  return false;
}

}  // namespace

void FollowCamera::follow(float dt) {
  SceneObject* t = target.get();
  if (!t) return;
  // Compared by id; while the target is gone followed_ stays, so the same target coming back is
  // not a new one.
  bool fresh = !(target.id() == followed_);
  followed_ = target.id();
  // The camera follows the target where it is drawn, so that both move evenly between physics steps.
  const Transform& tt = t->transform();
  const Vec3 target_at = tt.drawn_position();
  Vec3 fwd = tt.drawn_rotation().forward();
  // Flattened so that slopes do not tip the camera's place; a target facing straight up or down
  // falls back to +z.
  fwd.y = 0;
  fwd = fwd.length() > 1e-4f ? fwd.normalized() : Vec3{0, 0, 1};
  // At 6 per second and a frame of 1/60 s a tenth of the gap closes; the cap at 1 keeps a long
  // frame from overshooting.
  float k = fresh || smoothing <= 0 ? 1.0f : std::min(1.0f, smoothing * dt);
  float kt = fresh || turn_smoothing <= 0 ? 1.0f : std::min(1.0f, turn_smoothing * dt);
  Vec3 h = heading_ + (fwd - heading_) * kt;
  // Blending two unit vectors shortens the result, and opposite ones can cancel out, in which case
  // the target's own heading is taken.
  heading_ = h.length() > 1e-4f ? h.normalized() : fwd;
  float towing = tows(*t) ? 1.0f : 0.0f;
  hitched_ = fresh ? towing : hitched_ + (towing - hitched_) * std::min(1.0f, dt);
  // For a target at the origin heading along +z this is (0, 4, -9), or (0, 6, -14) once towing is
  // fully eased in.
  Vec3 want =
      target_at - heading_ * (distance + hitched_distance * hitched_) + Vec3{0, height + hitched_height * hitched_, 0};
  Transform& me = transform();
  Vec3 pos = me.position() + (want - me.position()) * k;
  me.set_position(pos);
  Vec3 look = target_at + fwd * look_ahead + Vec3{0, look_height, 0} - pos;
  if (look.length() > 1e-4f) {
    float yaw = std::atan2(look.x, look.z) * kRadToDeg;
    // Looking down is a positive pitch: from (0, 4, -9) to (0, 1, 3) the drop is 3 over 12 m,
    // giving about 14 degrees.
    float pitch = -std::atan2(look.y, std::sqrt(look.x * look.x + look.z * look.z)) * kRadToDeg;
    me.set_rotation(Quat::euler(pitch, yaw, 0));
  }
}

// ---- VehicleSystem ----

void VehicleSystem::attach(World& world) {
  if (world_ == &world) return;
  if (world_) detach();
  world_ = &world;
  world.add_system(this);
  world.set_service<VehicleSystem>(this);
  // Behaviours enabled before this point found no service to sign on with, so they are collected
  // here.
  world.for_each_object([&](SceneObject& o) {
    for (const auto& comp : o.components()) {
      if (!comp->active_and_enabled()) continue;
      if (auto* b = dynamic_cast<DrivingButton*>(comp.get())) add_button(*b);
      else if (auto* c = dynamic_cast<FollowCamera*>(comp.get())) add_camera(*c);
    }
  });
}

void VehicleSystem::detach() {
  if (!world_) return;
  world_->remove_system(this);
  // Another system may have taken over the service since; that one is left in place.
  if (world_->service<VehicleSystem>() == this) world_->set_service<VehicleSystem>(nullptr);
  world_ = nullptr;
  buttons_.clear();
  cameras_.clear();
}

void VehicleSystem::late_animate(World& world) {
  float dt = world.time().delta;
  for (std::size_t i = 0; i < cameras_.size(); ++i) cameras_[i]->follow(dt);
}

float VehicleSystem::button_value(DrivingButtonKind kind) const {
  float v = 0;
  // The strongest counts and they are not summed: 0.4 and 0.7 give 0.7.
  for (const DrivingButton* b : buttons_)
    if (b->kind == kind) v = std::max(v, b->value());
  const Gamepad* pad = world_ && !buttons_.empty() ? world_->service<Gamepad>() : nullptr;
  if (pad && kind == DrivingButtonKind::Accelerate) v = std::max(v, pad->throttle());
  if (pad && kind == DrivingButtonKind::Brake) v = std::max(v, pad->brake());
  return v;
}

float VehicleSystem::pad_steering() const {
  const Gamepad* pad = world_ && !buttons_.empty() ? world_->service<Gamepad>() : nullptr;
  return pad ? pad->steering() : 0.0f;
}

// attach and on_enable can both offer the same button, so a second entry is refused.
void VehicleSystem::add_button(DrivingButton& b) {
  if (std::find(buttons_.begin(), buttons_.end(), &b) == buttons_.end()) buttons_.push_back(&b);
}
void VehicleSystem::remove_button(DrivingButton& b) { std::erase(buttons_, &b); }
void VehicleSystem::add_camera(FollowCamera& c) {
  if (std::find(cameras_.begin(), cameras_.end(), &c) == cameras_.end()) cameras_.push_back(&c);
}
void VehicleSystem::remove_camera(FollowCamera& c) { std::erase(cameras_, &c); }

}  // namespace furrow
