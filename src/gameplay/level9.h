// Three animals loaded in order; the third releases the bus.
#pragma once

#include "platform/core/Behaviour.h"

namespace furrow {

class level9 : public Behaviour {
  FURROW_BEHAVIOUR(level9)

 public:
  ObjectRef animal1, animal2, animal3;
  ObjectRef animalon1, animalon2, animalon3;
  ObjectRef bus;
  int count = 0;
  ObjectRef lstpnt;
  ObjectRef cam1, cam2;

 protected:
  void on_trigger_enter(SceneObject& other) override;
};

}  // namespace furrow
