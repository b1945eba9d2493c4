// The wheel objects of a vehicle or of what it tows, turned so that a player sees the tread go round and the
// front wheels steer. VehicleController turns its own from the physics wheels; TrailerWheels turns a towed
// body's from the distance that body rolls.
#pragma once

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace furrow {

class RigidBody;

// NOTE: the wheels of a body are the objects below its object whose names begin with "Wheel" ("WheelFL", a
// model's nodes; "WheelL"), except a group named "Wheels", and none below another body (a trailer riding as a
// child turns its own). They are found when the body's behaviour starts, after its models' node trees are made.
// Each turns about its parent's x axis (the axle) by the distance rolled over its own radius (its model mesh's
// or its shape's), and a steered one about its parent's y axis, from the pose it had when found: give the
// wheels a parent that is aligned with the body.
class WheelSet {
 public:
  struct Wheel {
    ObjectRef object;
    Quat rest;
    Vec3 at;  // in the body's object space
    float radius = 0.5f;
  };

  // Finds the wheels below `body` (see the note); `fallback_radius` for wheels whose size nothing gives.
  void find(SceneObject& body, float fallback_radius);
  const std::vector<Wheel>& wheels() const { return wheels_; }
  // Turns wheel i to have rolled `metres` and to steer by `steer_degrees` (to the right for positive).
  void pose(std::size_t i, float metres, float steer_degrees) const;

 private:
  std::vector<Wheel> wheels_;
};

// Rolls the wheels of a towed body (a trailer, a cart, an implement) by the distance its object travels along
// its forward axis, one physics step after another, drawn between the last two steps as the body is.
class TrailerWheels : public Behaviour {
  FURROW_BEHAVIOUR(TrailerWheels)

 public:
  float radius = 0.5f;  // metres, for wheels whose size neither a model nor a shape gives
  // How far the body has rolled forward since it started, metres (backwards counts down).
  float rolled() const { return rolled_; }

 protected:
  void on_enable() override;
  void on_start() override;
  void on_physics_step() override;
  void on_update() override;

 private:
  WheelSet set_;
  RigidBody* body_ = nullptr;
  float rolled_ = 0.0f;
  float rolled_before_ = 0.0f;  // before the last step
  float posed_ = 0.0f;          // the roll the wheels show
};

}  // namespace furrow
