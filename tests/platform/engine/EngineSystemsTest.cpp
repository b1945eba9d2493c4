// The world and its systems under one owner: the objects of a world leave while every
// system they use still serves them, however the owner's members are laid out.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Registration.h"
#include "TestBehaviours.h"
#include "platform/EngineSystems.h"
#include "platform/core/App.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "platform/scene/SceneLoader.h"

namespace furrow::testing {
namespace {

// Writes down, as its object goes, which of the world's systems it could still reach.
class TeardownProbe : public Behaviour {
  FURROW_TEST_BEHAVIOUR(TeardownProbe)

 public:
  static inline std::vector<std::string> missing;  // the systems it could not reach
  static inline int destroyed = 0;
  static inline int gravities_seen = 0;  // probes that found the physics world pulling down
  static inline int screens_seen = 0;    // probes that found the user interface's screen

 protected:
  void on_destroy() override {
    ++destroyed;
    World& w = world();
    const std::pair<const char*, bool> reached[] = {
        {"Input", w.service<Input>() != nullptr},
        {"Gamepad", w.service<Gamepad>() != nullptr},
        {"PhysicsWorld", w.service<PhysicsWorld>() != nullptr},
        {"VehicleSystem", w.service<VehicleSystem>() != nullptr},
        {"AudioSystem", w.service<AudioSystem>() != nullptr},
        {"NetSystem", w.service<NetSystem>() != nullptr},
        {"AdClients", w.service<AdClients>() != nullptr},
        {"TweenSystem", w.service<TweenSystem>() != nullptr},
        {"UiSystem", w.service<UiSystem>() != nullptr},
    };
    for (const auto& [name, ok] : reached)
      if (!ok) missing.push_back(name);
    // And uses them (a system already gone would be a use after free: the sanitizer build says so).
    if (PhysicsWorld* physics = w.service<PhysicsWorld>()) gravities_seen += physics->gravity().y < 0 ? 1 : 0;
    if (UiSystem* ui = w.service<UiSystem>()) screens_seen += ui->screen().width() > 0 ? 1 : 0;
  }
};

TEST(EngineSystems, TheWorldsObjectsLeaveWhileEverySystemStillServesThem) {
  register_all_types();
  set_log_echo(false);
  App app;
  std::unique_ptr<SqlitePrefStore> prefs = SqlitePrefStore::open(":memory:");
  TeardownProbe::missing.clear();
  TeardownProbe::destroyed = TeardownProbe::gravities_seen = TeardownProbe::screens_seen = 0;
  {
    EngineSystems systems(app, prefs.get());
    // Objects of every kind the systems hold on to: a falling body, a sound, a widget.
    ASSERT_TRUE(load_scene_text(systems.world(), R"({"objects": [
      {"name": "Crate", "position": [0, 3, 0], "components": [
        {"class": "RigidBody"}, {"class": "Collider", "size": [1, 1, 1]},
        {"class": "AudioSource", "clip": "", "loop": true}]},
      {"name": "Canvas", "components": [{"class": "Canvas"}], "children": [
        {"name": "Label", "components": [{"class": "Text", "text": "hello"}]}]}
    ]})"));
    systems.world().find_path("Crate")->add_component<TeardownProbe>();
    systems.world().find_path("Canvas/Label")->add_component<TeardownProbe>();
    for (int i = 0; i < 10; ++i) systems.world().step_frame(kHeadlessFrameTime);
    ASSERT_EQ(systems.physics().body_count(), 1u);
    ASSERT_EQ(TeardownProbe::destroyed, 0);
  }
  EXPECT_EQ(TeardownProbe::destroyed, 2);
  EXPECT_EQ(TeardownProbe::gravities_seen, 2);
  EXPECT_EQ(TeardownProbe::screens_seen, 2);
  EXPECT_TRUE(TeardownProbe::missing.empty()) << "went after " << ::testing::PrintToString(TeardownProbe::missing);
}

}  // namespace
}  // namespace furrow::testing
