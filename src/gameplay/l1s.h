// The farmer scene at the field: the farmers swap places and the grain particles start.
#pragma once

#include "platform/core/Behaviour.h"

namespace furrow {

class l1s : public Behaviour {
  FURROW_BEHAVIOUR(l1s)

 public:
  ObjectRef f1, f2;
  ObjectRef ParticlesGrains;
  ObjectRef cam1, cam2;

 protected:
  void on_trigger_enter(SceneObject& other) override;
};

}  // namespace furrow
