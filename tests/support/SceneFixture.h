// A small world for tests: every class registered, the world and the engine's systems
// (EngineSystems: input, physics, vehicles, sound, downloads, ads, tweens, the user
// interface), an in-memory SQLite store,
// scenes from inline JSON, frames at the fixed headless step, button presses
// by object path, and a capture of every log line.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/EngineSystems.h"
#include "platform/adclients/AdClients.h"
#include "platform/core/App.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/net/Http.h"
#include "platform/prefs/PrefStore.h"
#include "platform/scene/SceneLoader.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UiSystem.h"

namespace furrow::testing {

class SceneFixture {
 public:
  SceneFixture();
  ~SceneFixture();

  World& world() { return systems_->world(); }
  PrefStore& prefs() { return *prefs_; }
  App& app() { return app_; }
  LogCapture& log() { return log_; }
  // The desktop ad clients (every client fills unless a test says otherwise).
  AdClients& ad_clients() { return systems_->ad_clients(); }
  NetSystem& net() { return systems_->net(); }
  UiSystem& ui() { return systems_->ui(); }
  TweenSystem& tweens() { return systems_->tweens(); }
  EngineSystems& systems() { return *systems_; }
  Input& input() { return systems_->input(); }
  PhysicsWorld& physics() { return systems_->physics(); }

  // Loads inline JSON into the world (adds to what is there); fails the test on errors.
  void load(std::string_view json);
  // The same, but returns whether it loaded (for tests of bad scenes).
  bool try_load(std::string_view json);

  // The object at "Root/Child"; fails the test when missing.
  SceneObject& at(std::string_view path);
  template <class T>
  T& get(std::string_view path) {
    T* c = at(path).get_component<T>();
    if (!c) {
      ADD_FAILURE() << "no " << typeid(T).name() << " on '" << path << "'";
      throw std::runtime_error("missing component");
    }
    return *c;
  }
  bool active(std::string_view path) { return at(path).active_in_hierarchy(); }

  void step(int frames = 1);
  // Steps frames until `seconds` of scaled time have passed.
  void advance(double seconds);
  // Presses the button at path like a player: false if it did not react.
  bool press(std::string_view path);
  // A click or tap at a screen point, through hit testing.
  ClickResult click(float x, float y) { return ui().click(world(), x, y); }

 private:
  App app_;
  std::unique_ptr<SqlitePrefStore> prefs_;
  std::unique_ptr<EngineSystems> systems_;  // the world and its systems
  LogCapture log_;
};

}  // namespace furrow::testing
