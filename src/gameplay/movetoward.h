// Follows a target object at a fixed speed and takes its rotation.
#pragma once

#include "platform/core/Behaviour.h"

namespace furrow {

class movetoward : public Behaviour {
  FURROW_BEHAVIOUR(movetoward)

 public:
  ObjectRef target;
  static inline float speed = 3.0f;  // units per second, shared by every follower

 protected:
  void on_update() override;
};

}  // namespace furrow
