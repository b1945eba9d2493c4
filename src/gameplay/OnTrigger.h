// A failure volume: the player's vehicle entering it fails the mission 2 s later.
#pragma once

#include "gameplay/gameplaycontroller.h"
#include "platform/core/Behaviour.h"

namespace furrow {

class OnTrigger : public Behaviour {
  FURROW_BEHAVIOUR(OnTrigger)

 public:
  Ref<gameplaycontroller> GamePlay;

  Routine GameOver(float delay);

 protected:
  void on_trigger_enter(SceneObject& other) override;
};

}  // namespace furrow
