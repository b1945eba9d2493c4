// Lets the keyboard's arrow keys press and release the on-screen driving buttons.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow {

class DummyUI : public Behaviour {
  FURROW_BEHAVIOUR(DummyUI)

 public:
  Ref<DrivingButton> race;
  Ref<DrivingButton> brake;
  Ref<DrivingButton> left;
  Ref<DrivingButton> right;

 protected:
  void on_update() override;
};

}  // namespace furrow
