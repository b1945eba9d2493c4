// A behaviour that writes "<object>.<hook>" for every hook it receives.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Reflect.h"

namespace furrow::testing {

// A static inside an inline function is shared by all source files that include this header, so
// their lines land in one sequence. It keeps growing until a test clears it.
inline std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

class Recorder : public Behaviour {
  FURROW_BEHAVIOUR(Recorder)

 public:
  // When false, only the journal line is dropped; tests use this to keep physics steps out of the
  // lists they expect.
  bool physics = true;
  int calls = 0;
  // Differs from ping only in case, and both are registered as operations.
  void Ping() { journal().push_back(object().name() + ".Ping"); }
  void ping() { journal().push_back(object().name() + ".ping"); }
  void PingInt(int v) { journal().push_back(object().name() + ".PingInt " + std::to_string(v)); }

 protected:
  void note(const char* hook) { journal().push_back(object().name() + "." + hook); }
  void on_create() override { note("create"); }
  void on_enable() override { note("enable"); }
  void on_start() override { note("start"); }
  void on_update() override { note("update"); }
  void on_physics_step() override {
    if (physics) note("physics");
  }
  void on_trigger_enter(SceneObject& o) override { journal().push_back(object().name() + ".enter " + o.name()); }
  void on_gui() override { note("gui"); }
  void on_disable() override { note("disable"); }
  void on_destroy() override { note("destroy"); }
};

}  // namespace furrow::testing
