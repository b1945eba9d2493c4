/*
 * Builds a fresh engine world for a test and drives it by fixed frames. The constructor opens the
 * store before the systems that are handed it; loading, stepping and pressing then act on the one
 * world those systems hold.
 */
#include "SceneFixture.h"

#include "Registration.h"
#include "platform/ui/Button.h"

namespace furrow::testing {

SceneFixture::SceneFixture() {
  register_all_types();
  set_log_echo(false);
  prefs_ = SqlitePrefStore::open(":memory:");
  systems_ = std::make_unique<EngineSystems>(app_, prefs_.get());
  // The steering mode is global to the vehicle package; every test starts with buttons.
  SteeringFlags::steering_wheel = SteeringFlags::accelerometer = false;
  VehicleController::tilt = VehicleController::wheel = 0;
}

// Members die in reverse order, so log_ would go before systems_; the reset ends the systems while
// the log, store and app still live.
SceneFixture::~SceneFixture() { systems_.reset(); }

void SceneFixture::load(std::string_view json) {
  if (!try_load(json)) {
    std::string lines;
    for (const auto& l : log_.lines()) lines += l + "\n";
    FAIL() << "scene did not load:\n" << lines;
  }
}

bool SceneFixture::try_load(std::string_view json) { return load_scene_text(world(), json, "inline"); }

SceneObject& SceneFixture::at(std::string_view path) {
  SceneObject* o = world().find_path(path);
  if (!o) {
    ADD_FAILURE() << "no object at '" << path << "'";
    // ADD_FAILURE only records the failure, and a reference must be returned, so the throw ends
    // the lookup.
    throw std::runtime_error("missing object");
  }
  return *o;
}

void SceneFixture::step(int frames) {
  for (int i = 0; i < frames; ++i) world().step_frame(kHeadlessFrameTime);
}

void SceneFixture::advance(double seconds) {
  // Summed frame times can land a hair short of the target; the slack avoids an extra frame.
  double end = world().time().time + seconds - 1e-9;
  while (world().time().time < end) world().step_frame(kHeadlessFrameTime);
}

bool SceneFixture::press(std::string_view path) {
  Button* b = at(path).get_component<Button>();
  if (!b) {
    ADD_FAILURE() << "no button on '" << path << "'";
    return false;
  }
  return b->press();
}

}  // namespace furrow::testing
