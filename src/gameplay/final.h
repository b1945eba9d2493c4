// Objects tagged "cube" vanish when they touch this volume.
#pragma once

#include "platform/core/Behaviour.h"

namespace furrow {

class final : public Behaviour {
  FURROW_BEHAVIOUR(final)

 protected:
  void on_trigger_enter(SceneObject& other) override;
};

}  // namespace furrow
