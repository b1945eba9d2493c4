// The shipped game on an in-memory store, with the saved level (SM), unlock (lock)
// and Sound setting given, ready to load the gameplay scene at that level.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "Host.h"
#include "Script.h"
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

// The shipped walkthrough of a level ("levelNN.play"), parsed; empty with why when it can't be read.
inline std::optional<Script> level_walkthrough(int level, std::string& error) {
  char name[32];
  std::snprintf(name, sizeof name, "level%02d.play", level);
  std::ifstream in(std::filesystem::path(FURROW_CONTENT_SOURCE_DIR) / "walkthroughs" / name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  auto script = parse_script(text.str(), error);
  if (!script) error = std::string(name) + ": " + error;
  return script;
}

}  // namespace furrow::testing
