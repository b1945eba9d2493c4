#include "platform/nav/PathFollower.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace furrow {

void PathFollower::reflect(Reflector<PathFollower>& r) {
  r.field("waypoints", &PathFollower::waypoints)
      .field("speed", &PathFollower::speed)
      .field("loop", &PathFollower::loop)
      .field("face_movement", &PathFollower::face_movement);
}
FURROW_IMPLEMENT(PathFollower)

void PathFollower::on_update() {
  if (waypoints.empty()) return;
  float budget = speed * time().delta;
  Transform& t = transform();
  while (budget > 0) {
    if (next_waypoint >= static_cast<int>(waypoints.size())) {
      if (!loop) return;
      next_waypoint = 0;
    }
    SceneObject* wp = waypoints[static_cast<std::size_t>(next_waypoint)].get();
    if (!wp) {
      ++next_waypoint;
      continue;
    }
    Vec3 here = t.position();
    Vec3 goal = wp->transform().position();
    float d = distance(here, goal);
    if (face_movement && d > 1e-4f) {
      Vec3 dir = (goal - here).normalized();
      float yaw = std::atan2(dir.x, dir.z) * kRadToDeg;
      t.set_rotation(Quat::euler(0, yaw, 0));
    }
    if (d <= budget) {
      t.set_position(goal);
      budget -= d;
      ++next_waypoint;
    } else {
      t.set_position(move_towards(here, goal, budget));
      budget = 0;
    }
  }
}

}  // namespace furrow
