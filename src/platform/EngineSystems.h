// The facilities every world runs with: input (and a game controller's), physics,
// vehicles and follow cameras, sound. The game's host and the test fixture each keep one per world.
#pragma once

#include "platform/audio/Audio.h"
#include "platform/core/World.h"
#include "platform/input/Gamepad.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow {

struct EngineSystems {
  Input input;
  Gamepad gamepad;
  PhysicsWorld physics;
  VehicleSystem vehicles;
  AudioSystem audio;

  // NOTE: destroy the World before these, or detach() first.
  void attach(World& world) {
    input.attach(world);
    gamepad.attach(world);
    physics.attach(world);
    vehicles.attach(world);
    audio.attach(world);
  }
  void detach() {
    audio.detach();
    vehicles.detach();
    physics.detach();
    gamepad.detach();
    input.detach();
  }
};

}  // namespace furrow
