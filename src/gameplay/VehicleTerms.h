// The hand-overs between the player's vehicles, in one place: taking control
// away freezes the vehicle where it stands; giving it back unfreezes it.
#pragma once

#include "platform/core/SceneObject.h"
#include "platform/physics/Physics.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow {

inline void take_control_and_freeze(SceneObject& vehicle) {
  vehicle.require_component<VehicleController>().player_control = false;
  vehicle.require_component<RigidBody>().freeze();
}

inline void give_control_back(SceneObject& vehicle) {
  vehicle.require_component<VehicleController>().player_control = true;
  vehicle.require_component<RigidBody>().unfreeze();
}

}  // namespace furrow
