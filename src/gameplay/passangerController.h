// A waiting passenger of the bus route: walks straight to the bus while the
// class-wide MoveToward is on, and boards when it touches the bus or the
// player, which stops every walking passenger and moves the route on a stop.
#pragma once

#include "platform/anim/Animator.h"
#include "platform/core/Behaviour.h"

namespace furrow {

class passangerController : public Behaviour {
  FURROW_BEHAVIOUR(passangerController)

 public:
  ObjectRef p;         // belongs to this passenger; hidden when it boards
  Ref<Animator> Ani;   // found by the start routine
  float speed = 2.0f;  // units per second
  float step = 0.0f;   // this frame's distance
  // While on, every active passenger walks to the bus.
  static inline bool MoveToward = false;
  bool NotMoving = false;  // the walk animation has been started
  ObjectRef Bus;           // found by the start routine

  // Offered to other code: after 2 s, stops the walk and reports a boarding.
  Routine ResetPas();

 protected:
  void on_start() override;
  void on_update() override;
  void on_collision_enter(SceneObject& other) override;

 private:
  Routine find_bus();
};

}  // namespace furrow
