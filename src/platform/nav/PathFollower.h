// Walks its figure along waypoints at a speed, starting when it is enabled.
#pragma once

#include <vector>

#include "platform/core/Behaviour.h"

namespace furrow {

class PathFollower : public Behaviour {
  FURROW_BEHAVIOUR(PathFollower)

 public:
  std::vector<ObjectRef> waypoints;
  float speed = 2.0f;
  bool loop = false;
  bool face_movement = true;
  int next_waypoint = 0;  // where the figure is heading
  bool finished() const { return next_waypoint >= static_cast<int>(waypoints.size()) && !loop; }

 protected:
  void on_update() override;
};

}  // namespace furrow
