// Picks up objects tagged "attach" onto a carrier.
#pragma once

#include "platform/core/Behaviour.h"

namespace furrow {

class pickhlls : public Behaviour {
  FURROW_BEHAVIOUR(pickhlls)

 public:
  ObjectRef attach;       // flashed on and off again on a pick-up
  ObjectRef Arrow;        // hidden on a pick-up
  ObjectRef m_Transform;  // the carrier

 protected:
  void on_trigger_enter(SceneObject& other) override;
};

}  // namespace furrow
