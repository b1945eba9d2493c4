// Plays the gameplay scene level after level: the tractor drives to mission
// points, checkpoints and the wheat drop, and a level runs out of time. The
// contacts come from a small stand-in for the physics triggers that reports
// enter and leave events between the tractor and the trigger volumes it
// overlaps, as the physics step does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "GameplayScene.h"
#include "SceneFixture.h"
#include "gameplay/gameplaycontroller.h"
#include "platform/physics/Physics.h"
#include "platform/scene/SceneRegistry.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow::testing {
namespace {

namespace fs = std::filesystem;

// Enter and leave events between one mover and every enabled trigger volume it overlaps.
class Contacts final : public FrameSystem {
 public:
  ObjectRef mover;
  float reach = 1.5f;
  std::vector<ObjectId> entered;  // every volume the mover entered, in order

  void physics_step(World& world, float) override {
    SceneObject* m = mover.get();
    if (!m) return;
    std::vector<ObjectId> now;
    for (Collider* c : world.find_components<Collider>()) {
      SceneObject& o = c->object();
      if (!c->is_trigger || !c->enabled() || &o == m) continue;
      if (distance(o.transform().position(), m->transform().position()) < reach) now.push_back(o.id());
    }
    auto in = [](const std::vector<ObjectId>& v, ObjectId id) { return std::find(v.begin(), v.end(), id) != v.end(); };
    for (ObjectId id : now)
      if (!in(inside_, id)) {
        entered.push_back(id);
        both(world, *m, *world.resolve(id), true);
      }
    for (ObjectId id : inside_)
      if (!in(now, id))
        if (SceneObject* o = world.resolve(id)) both(world, *m, *o, false);
    inside_ = now;
  }
  void scene_unloading(World&) override { inside_.clear(); }

 private:
  static void both(World& w, SceneObject& a, SceneObject& b, bool enter) {
    if (enter) {
      w.send_trigger_enter(a, b);
      w.send_trigger_enter(b, a);
    } else {
      w.send_trigger_exit(a, b);
      w.send_trigger_exit(b, a);
    }
  }
  std::vector<ObjectId> inside_;
};

json volume(const std::string& name, const std::string& tag, Vec3 at, json children = json::array()) {
  json o = {{"name", name},
            {"tag", tag},
            {"position", {at.x, at.y, at.z}},
            {"components", json::array({{{"class", "Collider"}, {"is_trigger", true}}, {{"class", "MinimapMarker"}}})}};
  if (!children.empty()) o["children"] = children;
  return o;
}

struct MissionPlay : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("furrow-play-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  Contacts contacts;  // outlives the world
  SceneFixture f;
  std::unique_ptr<ContentLibrary> lib;
  std::unique_ptr<SceneRegistry> reg;

  void SetUp() override {
    GameplaySceneOptions o;
    o.mission_time[3] = 60;
    o.mission_time[4] = 60;
    o.mission_time[5] = 4;
    o.vehicle[3] = tractor_object("Tractor");
    o.vehicle[4] = tractor_object("Tractor");
    o.vehicle[5] = tractor_object("Tractor");
    o.level_children[3] = json::array(
        {volume("MissionPoint", "Mission", {0, 0, 20}, json::array({{{"name", "Park"}, {"position", {2, 0, 0}}}})),
         volume("Drop", "DropWheat", {30, 0, 20}, json::array({{{"name", "Spot"}, {"position", {0, 0, 1}}}}))});
    json checkpoints = json::array();
    for (int i = 0; i < 42; ++i)
      checkpoints.push_back(volume("CP" + std::to_string(i), "CheckPoint", {0, 0, 5.0f + 4.0f * i}));
    o.level_children[4] = checkpoints;
    o.extra_roots.push_back(stage_root());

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
    f.world().add_system(&contacts);
  }
  void TearDown() override { fs::remove_all(dir); }

  int level() { return f.get<gameplaycontroller>("Controller").currentMission; }
  SceneObject& tractor() { return f.at("Levels/L" + std::to_string(level()) + "/Tractor"); }
  // After a scene (re)load: the new level's tractor is the mover; start-up runs in the next frame.
  void begin_level() {
    f.step();
    contacts.mover = tractor();
  }
  bool on(const std::string& path) { return f.active(path); }
  void run(double seconds) { f.step(static_cast<int>(std::lround(seconds * 60))); }

  // Drives like a player at 8 m/s towards the object, waiting while the tractor is held,
  // until the tractor has entered the object's volume.
  bool drive_to(const std::string& path, double timeout = 30) {
    ObjectId target = f.at(path).id();
    Vec3 goal = f.at(path).transform().position();
    for (int frame = 0; frame < timeout * 60; ++frame) {
      if (std::find(contacts.entered.begin(), contacts.entered.end(), target) != contacts.entered.end()) return true;
      Transform& t = tractor().transform();
      if (!f.get<RigidBody>(tractor().path()).frozen() && f.get<VehicleController>(tractor().path()).player_control)
        t.set_position(move_towards(t.position(), goal, 8.0f / 60.0f));
      f.step();
    }
    return false;
  }
};

TEST_F(MissionPlay, TwoLevelsAreCompletedThroughTheirTriggersAndTheThirdFailsByTime) {
  f.prefs().set_int("SM", 3);
  f.prefs().set_int("lock", 3);
  ASSERT_TRUE(f.world().load_scene({"gameplay", -1}));
  begin_level();
  ASSERT_EQ(level(), 3);
  run(5.5);
  EXPECT_FALSE(on("UI/MissionsPanel"));

  // Level 3: the mission point stops the tractor for its stage, then the wheat drop completes.
  ASSERT_TRUE(drive_to("Levels/L3/MissionPoint"));
  EXPECT_TRUE(f.get<RigidBody>(tractor().path()).frozen());
  EXPECT_TRUE(on("Stage/Cam2"));
  f.step();
  EXPECT_TRUE(on("Levels/L3/Marker"));
  ASSERT_TRUE(drive_to("Levels/L3/Drop"));  // waits out the 7 s stage, then drives on
  EXPECT_TRUE(on("Stage/WheatDropCamera"));
  std::string shown = f.get<Text>("UI/GamePlayPanel/TimeTxt").text;
  run(9.9);
  EXPECT_FALSE(f.log().contains("mission complete fun"));
  run(0.2);
  EXPECT_EQ(f.log().count("mission complete fun"), 1);
  EXPECT_TRUE(on("UI/CompletePanel"));
  EXPECT_FALSE(on("UI/GamePlayPanel"));
  EXPECT_EQ(f.get<Text>("UI/GamePlayPanel/TimeTxt").text, shown);  // the countdown stopped at the drop
  EXPECT_EQ(f.prefs().get_int("lock"), 4);

  // Level 4: checkpoints count only after the grain button; the 42nd completes.
  ASSERT_TRUE(f.press("UI/CompletePanel/Next"));
  EXPECT_EQ(f.prefs().get_int("SM"), 4);
  f.step();
  begin_level();
  ASSERT_EQ(level(), 4);
  EXPECT_EQ(f.get<Slider>("UI/GamePlayPanel/Sliderer").max_value, 42.0f);
  run(5.5);
  ASSERT_TRUE(drive_to("Levels/L4/CP0"));
  f.step();
  EXPECT_TRUE(on("Levels/L4/CP0"));
  EXPECT_EQ(f.get<gameplaycontroller>("Controller").CheckpointCounter, 0);
  ASSERT_TRUE(f.press("UI/GamePlayPanel/GrainBTNs"));
  tractor().transform().set_position({0, 0, 0});  // back out of the first checkpoint
  f.step(3);
  contacts.entered.clear();
  for (int i = 0; i < 42; ++i) {
    ASSERT_TRUE(drive_to("Levels/L4/CP" + std::to_string(i))) << i;
    f.step();
    EXPECT_FALSE(on("Levels/L4/CP" + std::to_string(i))) << i;
    if (i < 41) {
      EXPECT_EQ(f.log().count("mission complete fun"), 1) << i;  // only level 3's
    }
  }
  EXPECT_EQ(f.get<gameplaycontroller>("Controller").CheckpointCounter, 42);
  EXPECT_EQ(f.get<Slider>("UI/GamePlayPanel/Sliderer").value, 42.0f);
  EXPECT_EQ(f.log().count("mission complete fun"), 2);
  EXPECT_TRUE(on("UI/CompletePanel"));
  EXPECT_TRUE(on("Stage/QuadGrains"));
  EXPECT_EQ(f.prefs().get_int("lock"), 5);

  // Level 5 runs out of time: failed, and the unlock level stays.
  ASSERT_TRUE(f.press("UI/CompletePanel/Next"));
  f.step();
  begin_level();
  ASSERT_EQ(level(), 5);
  run(8.9);
  EXPECT_FALSE(on("UI/FailedPanel"));
  EXPECT_EQ(f.get<Text>("UI/GamePlayPanel/TimeTxt").text, "01");
  run(0.2);
  EXPECT_TRUE(on("UI/FailedPanel"));
  EXPECT_FALSE(on("UI/CompletePanel"));
  EXPECT_EQ(f.get<Text>("UI/GamePlayPanel/TimeTxt").text, "00");
  EXPECT_EQ(f.world().time().time_scale, 0.000001f);
  EXPECT_EQ(f.prefs().get_int("lock"), 5);
  EXPECT_EQ(f.prefs().get_int("SM"), 5);

  // Restart replays level 5; the main menu leaves the scene.
  ASSERT_TRUE(f.press("UI/FailedPanel/Restart"));
  f.step();
  begin_level();
  EXPECT_EQ(level(), 5);
  EXPECT_FALSE(on("UI/FailedPanel"));
  EXPECT_EQ(f.world().time().time_scale, 1.0f);
  gameplaycontroller& gc = f.get<gameplaycontroller>("Controller");
  gc.OnClickPause();
  ASSERT_TRUE(f.press("UI/PausePanel/MainMenu"));
  f.step();
  EXPECT_EQ(f.world().current_scene_name(), "MainMenu");
  EXPECT_FALSE(f.log().contains_text("GAME:"));
}

}  // namespace
}  // namespace furrow::testing
