// Fruit crates carried off by walkers; the end volume releases the bus and its trailer.
#pragma once

#include "platform/core/Behaviour.h"

namespace furrow {

class fruits1 : public Behaviour {
  FURROW_BEHAVIOUR(fruits1)

 public:
  ObjectRef idle;
  ObjectRef frt2, frt3;
  ObjectRef bck1, bck2, bck3;
  ObjectRef s1, s2, s3, s4;
  ObjectRef bus;
  ObjectRef trali;
  ObjectRef cam1, cam2;

 protected:
  void on_trigger_enter(SceneObject& other) override;
};

}  // namespace furrow
