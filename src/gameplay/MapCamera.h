// Keeps the minimap camera above the vehicle it follows, at its own height.
#pragma once

#include "platform/core/Behaviour.h"

namespace furrow {

class MapCamera : public Behaviour {
  FURROW_BEHAVIOUR(MapCamera)

 public:
  ObjectRef Target;  // the transform to follow

 protected:
  void on_update() override;
};

}  // namespace furrow
