// The bus level: the bus parks at its arrival point and the animals walk; the end volume completes.
#pragma once

#include <string>
#include <vector>
#include "platform/core/Behaviour.h"

namespace furrow {

class m5 : public Behaviour {
  FURROW_BEHAVIOUR(m5)

 public:
  ObjectRef cam1, cam2;
  ObjectRef bus;
  ObjectRef trali;
  std::vector<ObjectRef> animal;
  std::vector<ObjectRef> animalfal;  // needs at least as many entries as animal
  ObjectRef effect1, effect2;
  std::string A1 = "A1";
  std::string Complete = "Complete";

 protected:
  void on_trigger_enter(SceneObject& other) override;
};

}  // namespace furrow
