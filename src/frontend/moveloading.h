// A loading icon that turns about its own z axis at Speed degrees per second of game time.
#pragma once

#include "platform/core/Behaviour.h"

namespace furrow {

class moveloading : public Behaviour {
  FURROW_BEHAVIOUR(moveloading)

 public:
  float Speed = 0;

 protected:
  void on_update() override;
};

}  // namespace furrow
