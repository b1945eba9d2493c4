/*
 * Steers by feedback: each frame it measures the ground distance and the signed heading error to
 * the target, turns them into button or axis values and steps the host once. drive_to does this
 * for a vehicle through the driving buttons, walk_to for a walker through the input axes. Both
 * count their timeout in frames, and once their loop has begun they release the controls on every
 * way out, so no input stays held for the next command.
 */
#include "Autopilot.h"

#include <cmath>

#include "Host.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow {

namespace {

// Signed angle (degrees) from the object's forward to the target, about +y; positive is to the right.
float heading_error(const SceneObject& obj, Vec3 target) {
  // atan2(x, z) measures from +z towards +x, which makes right positive. The wrap picks the
  // shorter way round: facing 170 degrees with the target at -170, the raw difference of -340
  // becomes 20, a small turn to the right.
  Vec3 to = target - obj.transform().position();
  Vec3 fwd = obj.transform().forward();
  float a = std::atan2(to.x, to.z) - std::atan2(fwd.x, fwd.z);
  while (a > 3.14159265f) a -= 6.2831853f;
  while (a < -3.14159265f) a += 6.2831853f;
  return a * kRadToDeg;
}

// Height is left out, so a target above or below the player can still be reached.
float ground_distance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

void set_buttons(World& world, bool accelerate, bool brake, bool left, bool right) {
  for (DrivingButton* b : world.find_components<DrivingButton>()) {
    bool on = false;
    switch (b->kind) {
      case DrivingButtonKind::Accelerate: on = accelerate; break;
      case DrivingButtonKind::Brake: on = brake; break;
      case DrivingButtonKind::Left: on = left; break;
      case DrivingButtonKind::Right: on = right; break;
    }
    // Both the flag and the analogue value are written each time, so a button that is no longer
    // wanted is released by the same call that presses the others.
    b->pressed = on;
    b->input = on ? 1.0f : 0.0f;
  }
}

std::string metres(float d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f m", static_cast<double>(d));
  return buf;
}

}  // namespace

SceneObject* current_player_vehicle(World& world) {
  for (VehicleController* v : world.find_components<VehicleController>())
    if (v->active_and_enabled() && v->player_control) return &v->object();
  return nullptr;
}

SceneObject* current_walker(World& world) {
  SceneObject* found = nullptr;
  world.for_each_object([&](SceneObject& o) {
    // The visit goes on after a match; this test makes later objects pass, so the first active
    // walker wins.
    if (found || !o.active_in_hierarchy()) return;
    for (const auto& c : o.components())
      if (c->type().name == "Human_Controller" && c->active_and_enabled()) found = &o;
  });
  return found;
}

bool PlayerAutopilot::drive_to(Host& host, const std::string& path, double timeout, std::string& seen) {
  World& w = host.world();
  SceneObject* target = w.find_path(path);
  if (!target) {
    seen = "no object at that path";
    return false;
  }
  // Held as references, not plain pointers, because a frame can destroy either object; the loop
  // tests both before each use.
  ObjectRef target_ref = target;
  SceneObject* vehicle = current_player_vehicle(w);
  if (!vehicle) {
    seen = "no vehicle under player control";
    return false;
  }
  ObjectRef vehicle_ref = vehicle;
  auto frames = static_cast<long>(timeout / kHeadlessFrameTime);
  float last = 1e9f;
  for (long i = 0; i < frames; ++i) {
    if (!vehicle_ref || !target_ref) break;
    VehicleController* vc = vehicle_ref->get_component<VehicleController>();
    RigidBody* body = vehicle_ref->get_component<RigidBody>();
    Vec3 goal = target_ref->transform().position();
    last = ground_distance(vehicle_ref->transform().position(), goal);
    // Arrived, or on the way in a mission point took the wheel (stopped and froze the vehicle)
    // or the mission ended (a panel froze play).
    bool taken = !vc || !vc->player_control || (body && body->frozen()) || w.time().time_scale < 0.01f;
    // A vehicle taken from the player counts as arrived only near the goal: frozen at 6 m is a
    // success, frozen at 12 m is not, and the loop then runs on until its frames are used up.
    if (last <= arrive_radius || (taken && last < 8.0f)) {
      set_buttons(w, false, false, false, false);
      // One more frame lets the game see the released buttons before the next command starts.
      host.step();
      return true;
    }
    float err = heading_error(*vehicle_ref, goal);
    float speed = vc ? vc->speed() : 0.0f;
    // Slow down for tight turns and near the goal, so the vehicle does not circle it.
    bool tight = std::fabs(err) > 35.0f;
    // The wanted speed falls with the distance: at 5 m it is 1.5 + 3 = 4.5, and from about 14 m on
    // the cap of 10 holds. Between the wanted speed and 2 above it neither pedal is pressed, which
    // keeps the two from alternating.
    float wanted = tight ? 3.0f : std::min(10.0f, 1.5f + last * 0.6f);
    bool accelerate = speed < wanted;
    bool brake = speed > wanted + 2.0f;
    set_buttons(w, accelerate, brake, err<-4.0f, err> 4.0f);
    host.step();
  }
  set_buttons(w, false, false, false, false);
  seen = target_ref ? "still " + metres(last) + " away" : "the target is gone";
  return false;
}

bool PlayerAutopilot::walk_to(Host& host, const std::string& path, double timeout, std::string& seen) {
  World& w = host.world();
  Input* in = w.service<Input>();
  SceneObject* target = w.find_path(path);
  if (!target || !in) {
    seen = target ? "no input in this game" : "no object at that path";
    return false;
  }
  ObjectRef target_ref = target;
  auto frames = static_cast<long>(timeout / kHeadlessFrameTime);
  float last = 1e9f;
  for (long i = 0; i < frames; ++i) {
    // Looked up anew each frame, since the game can switch the walking figure off or hand over to
    // another.
    SceneObject* walker = current_walker(w);
    if (!target_ref) break;
    // Nobody walks any more: arrived if the game took the walker away on the way in
    // (a hand-over to a vehicle at the target), as drive-to allows for a vehicle.
    if (!walker) {
      // The distance starts at 1e9, so a walker that was never there fails here instead of passing
      // for one taken away at the target.
      if (last > 4.0f) break;
      in->set_axis("Vertical", 0);
      in->set_axis("Horizontal", 0);
      return true;
    }
    Vec3 goal = target_ref->transform().position();
    last = ground_distance(walker->transform().position(), goal);
    // Walking stops closer than driving: with the default radius of 2.5 that is 1.5 m.
    if (last <= arrive_radius * 0.6f) {
      in->set_axis("Vertical", 0);
      in->set_axis("Horizontal", 0);
      host.step();
      return true;
    }
    float err = heading_error(*walker, goal);
    in->set_axis("Horizontal", err > 3.0f ? 1.0f : (err < -3.0f ? -1.0f : 0.0f));
    // Beyond 60 degrees off course the forward axis stays at 0 and only the turn is applied, so
    // the walker does not move off in the wrong direction.
    in->set_axis("Vertical", std::fabs(err) < 60.0f ? 1.0f : 0.0f);
    host.step();
  }
  in->set_axis("Vertical", 0);
  in->set_axis("Horizontal", 0);
  seen = current_walker(w) ? "still " + metres(last) + " away" : "nobody is walking";
  return false;
}

}  // namespace furrow
