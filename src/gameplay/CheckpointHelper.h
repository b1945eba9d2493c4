// A volume that collects checkpoints for the mission controller once the grain
// button has armed it.
#pragma once

#include "platform/core/Behaviour.h"

namespace furrow {

class CheckpointHelper : public Behaviour {
  FURROW_BEHAVIOUR(CheckpointHelper)

 public:
  // Shared by every CheckpointHelper; set by the grain button. Separate from the tractor's own switch.
  static inline bool CollectCheckPoint = false;

 protected:
  void on_start() override;
  void on_trigger_enter(SceneObject& other) override;
};

}  // namespace furrow
