// Fruit crates thrown off one by one: each tag swaps a crate for its thrown copy.
#pragma once

#include "platform/core/Behaviour.h"

namespace furrow {

class l11 : public Behaviour {
  FURROW_BEHAVIOUR(l11)

 public:
  ObjectRef frt1, frt2, frt3;
  ObjectRef thrw, thrw2, thrw3;

 protected:
  void on_trigger_enter(SceneObject& other) override;
};

}  // namespace furrow
