// A wheat piece: the harvester's "Cutter" counts it once and removes it.
#pragma once

#include "platform/core/Behaviour.h"

namespace furrow {

class wheatCutter : public Behaviour {
  FURROW_BEHAVIOUR(wheatCutter)

 protected:
  void on_trigger_enter(SceneObject& other) override;
};

}  // namespace furrow
