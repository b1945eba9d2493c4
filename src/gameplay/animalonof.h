// Two animals loaded in order; the second releases the bus.
#pragma once

#include "platform/core/Behaviour.h"

namespace furrow {

class animalonof : public Behaviour {
  FURROW_BEHAVIOUR(animalonof)

 public:
  ObjectRef animal1, animal2;
  ObjectRef animalon1, animalon2;
  ObjectRef bus;
  int count = 0;
  ObjectRef lstpnt;
  ObjectRef cam1, cam2;

 protected:
  void on_trigger_enter(SceneObject& other) override;
};

}  // namespace furrow
