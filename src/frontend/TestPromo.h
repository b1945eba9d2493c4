// Asks the ad manager for the splash ad when its object is created.
#pragma once

#include "platform/core/Behaviour.h"

namespace furrow {

class TestPromo : public Behaviour {
  FURROW_BEHAVIOUR(TestPromo)

 public:
  void Show() {}

 protected:
  void on_create() override;
};

}  // namespace furrow
