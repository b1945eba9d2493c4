// Fruit crates put on the vehicle one by one.
#pragma once

#include "platform/core/Behaviour.h"

namespace furrow {

class fruits : public Behaviour {
  FURROW_BEHAVIOUR(fruits)

 public:
  ObjectRef frt1, frt11, frt2, frt22, frt3, frt33;
  ObjectRef bck1, bck2, bck3;
  ObjectRef s1, s2, s3, s4, s5, s6;

 protected:
  void on_trigger_enter(SceneObject& other) override;
};

}  // namespace furrow
