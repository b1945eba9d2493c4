// A walking farmer driven by the virtual joystick: walk, walk back, run, turn,
// with matching animation. Moves through its rigid body in the physics step.
#pragma once

#include "platform/anim/Animator.h"
#include "platform/core/Behaviour.h"
#include "platform/physics/Physics.h"

namespace furrow {

class Human_Controller : public Behaviour {
  FURROW_BEHAVIOUR(Human_Controller)

 public:
  static constexpr float kRunSpeed = 15.0f;  // units per second, whatever moveSpeed is

  float moveSpeed = 0;  // units per second
  float turnSpeed = 0;  // degrees per second
  float axis = 0;       // last forward or run input, capped at 0.5
  int countgifts = 0;
  Ref<Animator> Person;
  Ref<RigidBody> rb;

 protected:
  void on_start() override;
  void on_physics_step() override;

 private:
  void walk(float distance);
  void turn(float degrees);
  void animate(float velocity_x);
};

}  // namespace furrow
