// Plays the gameplay scene through the physics world: a tractor on the ground,
// driven with the driving buttons as a player drives, collects checkpoints
// after the grain button until the count completes its level; the next level
// runs out of time; restart, pause and the main menu follow. The ad manager's
// log says which ad sequence each moment asked for.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "GameplayScene.h"
#include "SceneFixture.h"
#include "ads/TovaloSdk.h"
#include "gameplay/gameplaycontroller.h"
#include "platform/physics/Physics.h"
#include "platform/scene/SceneRegistry.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kCounted = 14;      // target 40
constexpr int kTimed = 0;         // the level after 14
constexpr int kCheckpoints = 41;  // the first is passed before the grain button

json checkpoint(int i) {
  return {{"name", "CP" + std::to_string(i)},
          {"tag", "CheckPoint"},
          {"position", {0, 0, i == 0 ? 8.0f : 20.0f + 4.0f * static_cast<float>(i - 1)}},
          {"components",
           json::array({{{"class", "Collider"}, {"is_trigger", true}, {"size", {3, 2, 3}}, {"center", {0, 1, 0}}}})}};
}

// One network per sequence, so that the manager's log names the sequence asked for:
// 0 (pause) shows EMPTY, 1 (navigation) MERROWINTERSTITIAL, 2 (mission end) APPLOVIN.
const json kAdManager = json::parse(R"({"name": "Ads", "components": [{"class": "TovaloSdk", "adSequences": [
  {"adSequence": ["EMPTY"], "skipFirst": false},
  {"adSequence": ["MERROWINTERSTITIAL"], "skipFirst": false},
  {"adSequence": ["APPLOVIN"], "failOver": "EMPTY", "skipFirst": false}]}]})");

struct MissionPlay : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("furrow-play-" + std::to_string(::getpid()));
  SceneFixture f;
  std::unique_ptr<ContentLibrary> lib;
  std::unique_ptr<SceneRegistry> reg;
  std::size_t seen = 0;

  void SetUp() override {
    TovaloSdk::_instance = {};
    GameplaySceneOptions o;
    o.driving = true;
    o.mission_time[kCounted] = 120;
    o.mission_time[kTimed] = 4;
    o.vehicle[kCounted] = driving_tractor("Tractor");
    for (int i = 0; i < kCheckpoints; ++i) o.level_children[kCounted].push_back(checkpoint(i));
    o.extra_roots.push_back(stage_root());
    o.extra_roots.push_back(kAdManager);

    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "build.json") << R"({"scenes": [
      {"file": "scenes/menu.json", "names": ["MainMenu", "mainmenu"]},
      {"file": "scenes/gameplay.json", "names": ["gameplay"]}]})";
    std::ofstream(dir / "scenes/menu.json") << R"({"objects": [{"name": "Menu"}]})";
    std::ofstream(dir / "scenes/gameplay.json") << gameplay_scene(o).dump();
    lib = std::make_unique<ContentLibrary>(dir);
    reg = std::make_unique<SceneRegistry>(*lib);
    ASSERT_TRUE(reg->read_build_order());
    reg->attach(f.world());
  }
  void TearDown() override {
    TovaloSdk::_instance = {};
    fs::remove_all(dir);
  }

  gameplaycontroller& gc() { return f.get<gameplaycontroller>("Controller"); }
  bool on(const std::string& path) { return f.active(path); }
  void run(double seconds) { f.step(static_cast<int>(std::lround(seconds * 60))); }
  std::string timer() { return f.get<Text>("UI/GamePlayPanel/TimeTxt").text; }
  std::string cp(int i) { return "Levels/L" + std::to_string(kCounted) + "/CP" + std::to_string(i); }

  // The ad sequences asked for since the last call, in order.
  std::vector<int> asked() {
    std::vector<int> ids;
    const auto& lines = f.log().lines();
    for (; seen < lines.size(); ++seen) {
      if (lines[seen] == "EMPTY") ids.push_back(0);
      if (lines[seen] == "MERROWINTERSTITIAL") ids.push_back(1);
      if (lines[seen] == "APPLOVIN") ids.push_back(2);
    }
    return ids;
  }

  void hold(const std::string& button, bool down) {
    DrivingButton& b = f.get<DrivingButton>("UI/tc/" + button);
    b.pressed = down;
    b.input = down ? 1.0f : 0.0f;
  }
  // Drives like a player with the driving buttons: full throttle, steering towards the goal,
  // frame by frame until `done` holds (true) or the time is up (false). Lets go at the end.
  template <class Done>
  bool drive_towards(const std::string& goal_path, Done done, double timeout = 30) {
    SceneObject& tractor = f.at("Levels/L" + std::to_string(kCounted) + "/Tractor");
    Vec3 goal = f.at(goal_path).transform().position();
    bool ok = false;
    for (int frame = 0; frame < timeout * 60 && !(ok = done()); ++frame) {
      Vec3 to = goal - tractor.transform().position();
      Vec3 fwd = tractor.transform().forward();
      float err = (std::atan2(to.x, to.z) - std::atan2(fwd.x, fwd.z)) * kRadToDeg;
      hold("Accelerate", true);
      hold("Left", err < -3.0f);
      hold("Right", err > 3.0f);
      f.step();
    }
    for (const char* b : {"Accelerate", "Left", "Right"}) hold(b, false);
    return ok;
  }
  float tractor_z() { return f.at("Levels/L" + std::to_string(kCounted) + "/Tractor").transform().position().z; }
};

TEST_F(MissionPlay, ALevelIsCompletedByDrivingThroughItsCheckpointsAndTheNextFailsByTime) {
  using V = std::vector<int>;
  f.prefs().set_int("SM", kCounted);
  f.prefs().set_int("lock", kCounted);
  ASSERT_TRUE(f.world().load_scene({"gameplay", -1}));
  f.step();
  ASSERT_EQ(gc().currentMission, kCounted);
  EXPECT_EQ(f.get<Slider>("UI/GamePlayPanel/Sliderer").max_value, 40.0f);
  asked();

  // Before the grain button the first checkpoint is driven through, neither counted nor removed.
  ASSERT_TRUE(drive_towards(cp(kCheckpoints - 1), [&] { return tractor_z() > 12.0f; }));
  EXPECT_TRUE(on(cp(0)));
  EXPECT_EQ(gc().CheckpointCounter, 0);
  ASSERT_TRUE(f.press("UI/GamePlayPanel/GrainBTNs"));
  EXPECT_FALSE(on("UI/GamePlayPanel/GrainBTNs"));

  // After it, every checkpoint driven through counts once and goes; the fortieth completes.
  int last_count = 0;
  bool counted_one_by_one = true;
  ASSERT_TRUE(drive_towards(cp(kCheckpoints - 1), [&] {
    int n = gc().CheckpointCounter;
    counted_one_by_one = counted_one_by_one && n - last_count <= 1;
    last_count = n;
    return on("UI/CompletePanel");
  }));
  EXPECT_TRUE(counted_one_by_one);
  EXPECT_EQ(gc().CheckpointCounter, 40);
  for (int i = 1; i < kCheckpoints; ++i) EXPECT_FALSE(on(cp(i))) << i;
  EXPECT_TRUE(on(cp(0)));
  EXPECT_EQ(f.get<Slider>("UI/GamePlayPanel/Sliderer").value, 40.0f);
  EXPECT_EQ(f.log().count("mission complete fun"), 1);
  EXPECT_FALSE(on("UI/GamePlayPanel"));
  EXPECT_TRUE(on("Stage/QuadGrains"));
  EXPECT_EQ(f.world().time().time_scale, gameplaycontroller::kFrozenTimeScale);
  EXPECT_EQ(f.prefs().get_int("lock"), kCounted + 1);
  EXPECT_EQ(asked(), V{2});
  // Frozen play: the tractor stands where the mission ended.
  float stopped = tractor_z();
  run(1);
  EXPECT_NEAR(tractor_z(), stopped, 0.01f);

  // Next wraps to the first level, which runs out of time: failed, and the unlock level stays.
  ASSERT_TRUE(f.press("UI/CompletePanel/Next"));
  EXPECT_EQ(asked(), V{1});
  EXPECT_EQ(f.prefs().get_int("SM"), kTimed);
  f.step(2);
  ASSERT_EQ(gc().currentMission, kTimed);
  EXPECT_TRUE(on("Levels/L0"));
  EXPECT_FALSE(on("Levels/L14"));
  EXPECT_EQ(f.world().time().time_scale, 1.0f);
  run(8.9);
  EXPECT_FALSE(on("UI/FailedPanel"));
  EXPECT_EQ(timer(), "01");
  run(0.2);
  EXPECT_TRUE(on("UI/FailedPanel"));
  EXPECT_FALSE(on("UI/CompletePanel"));
  EXPECT_EQ(timer(), "00");
  EXPECT_EQ(f.world().time().time_scale, gameplaycontroller::kFrozenTimeScale);
  EXPECT_EQ(asked(), V{2});
  EXPECT_EQ(f.prefs().get_int("lock"), kCounted + 1);
  EXPECT_EQ(f.prefs().get_int("SM"), kTimed);
  EXPECT_EQ(f.log().count("mission complete fun"), 1);

  // Restart replays it; pause, then the main menu leaves the scene.
  ASSERT_TRUE(f.press("UI/FailedPanel/Restart"));
  EXPECT_EQ(asked(), V{});
  f.step(2);
  EXPECT_EQ(gc().currentMission, kTimed);
  EXPECT_FALSE(on("UI/FailedPanel"));
  EXPECT_TRUE(on("UI/MissionsPanel"));
  EXPECT_EQ(f.world().time().time_scale, 1.0f);
  ASSERT_TRUE(f.press("UI/GamePlayPanel/Pause"));
  EXPECT_EQ(asked(), V{0});
  ASSERT_TRUE(f.press("UI/PausePanel/MainMenu"));
  EXPECT_EQ(asked(), V{1});
  f.step();
  EXPECT_EQ(f.world().current_scene_name(), "MainMenu");
  EXPECT_FALSE(f.log().contains_text("GAME:"));
  EXPECT_FALSE(f.log().contains_text("PHYSICS:"));
}

}  // namespace
}  // namespace furrow::testing
