// A developer's screenshot key: A saves "ss.png" at twice the screen's resolution.
#pragma once

#include "platform/core/Behaviour.h"

namespace furrow {

class Test : public Behaviour {
  FURROW_BEHAVIOUR(Test)

 public:
  int count = 0;

 protected:
  void on_update() override;
};

}  // namespace furrow
