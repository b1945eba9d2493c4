// Shows the carried wheat when the carrier passes a field checker.
#pragma once

#include "platform/core/Behaviour.h"

namespace furrow {

class HarvestorController : public Behaviour {
  FURROW_BEHAVIOUR(HarvestorController)

 public:
  ObjectRef Wheat;

 protected:
  void on_trigger_enter(SceneObject& other) override;
};

}  // namespace furrow
