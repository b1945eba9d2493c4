// A walker reaching this volume swaps one man figure for the other.
#pragma once

#include "platform/core/Behaviour.h"

namespace furrow {

class manscollider : public Behaviour {
  FURROW_BEHAVIOUR(manscollider)

 public:
  ObjectRef man1, man2;

 protected:
  void on_trigger_enter(SceneObject& other) override;
};

}  // namespace furrow
