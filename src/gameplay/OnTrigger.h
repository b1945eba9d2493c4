// A failure volume: the player's vehicle entering it fails the mission 2 s later.
#pragma once

#include <string>

#include "gameplay/gameplaycontroller.h"
#include "platform/core/Behaviour.h"

namespace furrow {

class OnTrigger : public Behaviour {
  FURROW_BEHAVIOUR(OnTrigger)

 public:
  Ref<gameplaycontroller> GamePlay;
  // What the failed panel says about this hazard; empty: it names the volume's object.
  std::string Reason;

  Routine GameOver(float delay);

 protected:
  void on_trigger_enter(SceneObject& other) override;
};

}  // namespace furrow
