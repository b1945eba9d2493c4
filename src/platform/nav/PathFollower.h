// Walks its figure along waypoints at a speed, starting when it is enabled and
// only while it is enabled.
// NOTE: a figure with a RigidBody walks in the physics step through its body
// (move_position, move_rotation), so that it meets trigger volumes on its way;
// give it a kinematic body. A figure without one walks in the frame update by
// setting its transform.
#pragma once

#include <vector>

#include "platform/core/Behaviour.h"

namespace furrow {

class RigidBody;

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
  void on_enable() override;
  void on_update() override;
  void on_physics_step() override;

 private:
  void walk(float dt);
  RigidBody* body_ = nullptr;
};

}  // namespace furrow
