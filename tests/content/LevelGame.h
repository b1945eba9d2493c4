// The shipped game on an in-memory store, with the saved level (SM), unlock (lock)
// and Sound setting given, ready to load the gameplay scene at that level.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "Host.h"
#include "platform/core/Log.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow::testing {

struct LevelGame {
  std::unique_ptr<Host> host;

  explicit LevelGame(int level, int lock, int sound = 0) {
    set_log_echo(false);
    // Steering is global to the vehicle package: every game starts with the buttons.
    SteeringFlags::steering_wheel = SteeringFlags::accelerometer = false;
    VehicleController::tilt = VehicleController::wheel = 0;
    HostOptions o;
    o.content_dir = FURROW_CONTENT_SOURCE_DIR;
    o.prefs_file = ":memory:";
    host = std::make_unique<Host>(o);
    if (!host->start()) throw std::runtime_error("no build order");
    host->prefs().set_int("SM", level);
    host->prefs().set_int("lock", lock);
    host->prefs().set_int("Sound", sound);
  }
  World& world() { return host->world(); }
  SceneObject* at(const std::string& path) { return world().find_path(path); }
};

}  // namespace furrow::testing
