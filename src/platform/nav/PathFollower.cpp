/*
 * Moves a figure along its waypoints by spending a distance budget of speed times the step's time.
 * Enabling looks up the body, and whether one was found decides if the physics step or the frame
 * update does the walking, never both. next_waypoint is kept between calls, so disabling and
 * enabling again resumes the path.
 */
#include "platform/nav/PathFollower.h"

#include <cmath>

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"

namespace furrow {

void PathFollower::reflect(Reflector<PathFollower>& r) {
  r.field("waypoints", &PathFollower::waypoints)
      .field("speed", &PathFollower::speed)
      .field("loop", &PathFollower::loop)
      .field("face_movement", &PathFollower::face_movement);
}
FURROW_IMPLEMENT(PathFollower)

void PathFollower::on_enable() { body_ = object().get_component<RigidBody>(); }

void PathFollower::on_update() {
  if (!body_) walk(time().delta);
}

void PathFollower::on_physics_step() {
  if (body_) walk(time().delta);
}

void PathFollower::walk(float dt) {
  const int n = static_cast<int>(waypoints.size());
  if (n == 0) return;
  const Transform& t = transform();
  Vec3 here = t.position();
  Quat facing = t.rotation();
  bool moved = false, turned = false;
  float budget = speed * dt;
  // Bounded: a looped path whose waypoints coincide (or are all gone) must not spin forever.
  for (int guard = 0; budget > 0 && guard <= 2 * n; ++guard) {
    if (next_waypoint >= n) {
      if (!loop) break;
      next_waypoint = 0;
    }
    SceneObject* wp = waypoints[static_cast<std::size_t>(next_waypoint)].get();
    if (!wp) {
      ++next_waypoint;
      continue;
    }
    Vec3 goal = wp->transform().position();
    float d = distance(here, goal);
    // A goal at the figure's own spot gives no direction, so the facing stays as it was.
    if (face_movement && d > 1e-4f) {
      Vec3 dir = (goal - here).normalized();
      facing = Quat::euler(0, std::atan2(dir.x, dir.z) * kRadToDeg, 0);
      turned = true;
    }
    moved = moved || d > 0;
    // What is left of the budget goes into the next leg: at speed 2 and dt 0.5 it is 1, so a goal
    // 0.3 away is reached and 0.7 remains.
    if (d <= budget) {
      here = goal;
      budget -= d;
      ++next_waypoint;
    } else {
      here = move_towards(here, goal, budget);
      budget = 0;
    }
  }
  if (body_) {
    if (moved) body_->move_position(here);
    if (turned) body_->move_rotation(facing);
    return;
  }
  Transform& mine = transform();
  if (moved) mine.set_position(here);
  if (turned) mine.set_rotation(facing);
}

}  // namespace furrow
