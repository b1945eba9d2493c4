// Reveals a field patch (child 0 of the touched "Field" object) as the implement passes.
#pragma once

#include "platform/core/Behaviour.h"

namespace furrow {

class TrailController : public Behaviour {
  FURROW_BEHAVIOUR(TrailController)

 protected:
  void on_trigger_enter(SceneObject& other) override;
};

}  // namespace furrow
