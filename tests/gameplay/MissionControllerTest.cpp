/*
 * Runs the mission controller in a headless world and checks panels, texts, time scale, stored
 * preferences and log lines after chosen numbers of frames. A test usually picks a level through
 * the "SM" preference, loads the generated scene, steps once for start-up, then changes public
 * fields or presses buttons and steps again to see the effect. The fixtures build on each other:
 * Controller loads a scene directly, SceneFlow adds scene files and a registry so that buttons can
 * switch scenes, and Ads reads from the log which ad sequence was requested. Some state is static
 * and outlives a world, so tests that depend on it set it first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "GameplayScene.h"
#include "SceneFixture.h"
#include "ads/TovaloSdk.h"
#include "gameplay/CheckpointHelper.h"
#include "gameplay/MapCamera.h"
#include "gameplay/gameplaycontroller.h"
#include "gameplay/tractorCon.h"
#include "platform/minimap/Minimap.h"
#include "platform/prefs/PrefStore.h"
#include "platform/scene/SceneRegistry.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow::testing {
namespace {

// The time scale while the game is paused or a mission has ended. It is tiny but not zero: 600
// real seconds move the game clock by 0.0006 s, too little to finish a countdown step. Tests
// compare it exactly, so it must equal the controller's own value.
constexpr float kFrozen = 0.000001f;

struct Controller : ::testing::Test {
  std::unique_ptr<SceneFixture> f = std::make_unique<SceneFixture>();
  // A new world and store, for the next case of a table.
  void fresh() {
    // The old world is destroyed before the new one is built. A plain assignment would construct
    // the second while the first still exists, and both would share the static instance pointers.
    f.reset();
    f = std::make_unique<SceneFixture>();
  }

  // Loads the scene with `SM` = level; start-up runs in the first frame (step()).
  void load(int level, const GameplaySceneOptions& o = {}) {
    // The level has to be stored before the first frame, since start-up reads it there. Between
    // load() and step() a test can still change objects and fields to see what start-up does with
    // them.
    f->prefs().set_int("SM", level);
    f->load(gameplay_scene(o).dump());
  }
  void start(int level, const GameplaySceneOptions& o = {}) {
    load(level, o);
    f->step();
  }
  // Changes one level's time and leaves the other fourteen at the default of 60 seconds.
  static GameplaySceneOptions with_time(int level, int seconds) {
    GameplaySceneOptions o;
    o.mission_time[static_cast<std::size_t>(level)] = seconds;
    return o;
  }
  // Looks the component up on each call, so it finds the new controller after a scene switch. A
  // reference kept from before the switch would dangle.
  gameplaycontroller& gc() { return f->get<gameplaycontroller>("Controller"); }
  std::string time_text() { return f->get<Text>("UI/GamePlayPanel/TimeTxt").text; }
  // Real seconds at the headless frame rate; unlike advance() this never waits on a frozen clock.
  void run(double seconds) { f->step(static_cast<int>(std::lround(seconds * 60))); }
  // Looks through the fixture's whole log, so it stays true after the first completion. Tests that
  // care about repeats count the lines instead.
  bool completed() { return f->log().contains("mission complete fun"); }
  float time_scale() { return f->world().time().time_scale; }
};

TEST_F(Controller, StartUpAppliesTheLevelsRowAndPointsCameraAndMapAtItsVehicle) {
  // on and off list what the level's row must switch, target is the progress count that completes
  // it. Objects in neither list must keep the state they had before start-up.
  struct Case {
    int level;
    std::vector<std::string> on, off;
    int target;
  };
  // In this table the rows with target 100 are the ones that switch the slider off; rows with
  // another target leave it alone. Levels 1 and 5 are the ones that turn "UI/cf" on, which matches
  // what resuming from a pause shows.
  const std::vector<Case> cases = {
      {0, {}, {"UI/cf", "UI/GamePlayPanel/Sliderer"}, 100},
      {1, {"UI/cf"}, {"UI/tc", "UI/GamePlayPanel/Sliderer"}, 100},
      {2, {"UI/tc"}, {"UI/cf", "UI/GamePlayPanel/Sliderer"}, 100},
      {3, {}, {"UI/cf", "UI/GamePlayPanel/Sliderer"}, 100},
      {4, {}, {"UI/cf", "Props/plogh"}, 42},
      {5, {"Props/plogh", "UI/cf"}, {"UI/tc"}, 25},
      {6, {"UI/tc"}, {"UI/cf", "Props/sedr"}, 80},
      {7, {"Props/wtnk"}, {"UI/cf", "UI/GamePlayPanel/Sliderer"}, 100},
      {8, {}, {"UI/cf", "Props/wtnk"}, 45},
      {9, {}, {"UI/cf", "UI/GamePlayPanel/Sliderer"}, 100},
      {10, {"Props/sedr"}, {"UI/cf"}, 80},
      {11, {"Props/rber"}, {"UI/cf", "UI/GamePlayPanel/Sliderer"}, 100},
      {12, {}, {"UI/cf", "UI/GamePlayPanel/Sliderer"}, 100},
      {13, {"Props/rber"}, {"UI/cf", "UI/GamePlayPanel/Sliderer"}, 100},
      {14, {}, {"UI/cf", "Props/pflg"}, 40},
  };
  const std::vector<std::string> switchable = {"UI/cf",       "UI/tc",      "UI/GamePlayPanel/Sliderer",
                                               "Props/plogh", "Props/sedr", "Props/wtnk",
                                               "Props/pflg",  "Props/rber"};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    fresh();
    GameplaySceneOptions o;
    // Each level gets a different time, so reading the wrong row shows up in the text. Level 0 has
    // 7 s and shows "07", level 4 has 43 s, and level 14 has 133 s, which needs three digits.
    for (int i = 0; i < 15; ++i) o.mission_time[static_cast<std::size_t>(i)] = 7 + 9 * i;  // 7 s .. 133 s
    load(c.level, o);
    // Objects the row switches start the other way; the rest keep a state that alternates with the level.
    auto listed = [&](const std::vector<std::string>& v, const std::string& p) {
      return std::find(v.begin(), v.end(), p) != v.end();
    };
    // Starting listed objects in the wrong state means the checks cannot pass if start-up does
    // nothing. The alternation covers the rest: in level 4 unlisted objects start inactive and in
    // level 5 active, so a row that switches something it should not is likely to be seen.
    for (const std::string& p : switchable) {
      if (listed(c.on, p)) f->at(p).set_active(false);
      else if (listed(c.off, p)) f->at(p).set_active(true);
      else f->at(p).set_active(c.level % 2 == 1);
    }
    f->step();

    // The object's own flag is checked, not whether its parents are active too, because the row
    // sets that flag.
    for (const std::string& p : c.on) EXPECT_TRUE(f->at(p).active_self()) << p;
    for (const std::string& p : c.off) EXPECT_FALSE(f->at(p).active_self()) << p;
    for (const std::string& p : switchable) {
      if (!listed(c.on, p) && !listed(c.off, p)) {
        EXPECT_EQ(f->at(p).active_self(), c.level % 2 == 1) << p;
      }
    }
    EXPECT_EQ(gc().targetValue, c.target);
    EXPECT_EQ(f->get<Slider>("UI/GamePlayPanel/Sliderer").max_value, static_cast<float>(c.target));
    EXPECT_EQ(gc().currentMission, c.level);
    // Covers all fifteen roots, so a second level left active fails as well as a missing one.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(f->at("Levels/L" + std::to_string(i)).active_self(), i == c.level) << i;
    EXPECT_EQ(time_text(), gameplaycontroller::format_00(static_cast<float>(7 + 9 * c.level)));
    EXPECT_EQ(f->get<Text>("UI/MissionsPanel/MissionText").text, "Level " + std::to_string(c.level) + " briefing");
    SceneObject& vehicle = f->at("Levels/L" + std::to_string(c.level) + "/Vehicle");
    EXPECT_TRUE(f->get<FollowCamera>("ChaseCam").target.points_to(&vehicle));
    EXPECT_TRUE(f->get<MapCamera>("MapCam").Target.points_to(&vehicle));
    EXPECT_TRUE(f->get<MinimapController>("MapCanvas").player.points_to(&vehicle));
    EXPECT_TRUE(f->active("UI/GamePlayPanel"));
    EXPECT_TRUE(f->active("UI/MissionsPanel"));
    EXPECT_EQ(gameplaycontroller::instance.get(), &gc());
    EXPECT_FALSE(f->log().contains_text("GAME:"));
  }
}

// Uses load() without a step so that the fields can be spoiled before start-up runs. 17 is no
// level's target, so the counter cannot complete the mission by accident.
TEST_F(Controller, StartUpResetsTheFieldsOthersWriteAndTheTimeScale) {
  load(0);
  gameplaycontroller& c = gc();
  c.ShowMap = c.ShowBtn = true;
  c.CheckpointCounter = 17;
  f->world().set_time_scale(kFrozen);  // left frozen by the scene before
  f->step();
  EXPECT_FALSE(c.ShowMap);
  EXPECT_FALSE(c.ShowBtn);
  EXPECT_EQ(c.CheckpointCounter, 0);
  EXPECT_EQ(time_scale(), 1.0f);
  EXPECT_FALSE(f->at("Levels/L0/Marker").active_self());  // ShowMap was cleared before the first poll
}

// The minus sign does not count as a digit, so -3 gives "-03", and longer numbers are not cut.
TEST_F(Controller, CountdownFormatsWholeSecondsWithAtLeastTwoDigits) {
  const std::vector<std::pair<float, std::string>> cases = {{7, "07"},  {120, "120"}, {0, "00"},  {9, "09"},
                                                            {10, "10"}, {59, "59"},   {-3, "-03"}};
  for (const auto& [seconds, shown] : cases) EXPECT_EQ(gameplaycontroller::format_00(seconds), shown) << seconds;
}

TEST_F(Controller, BriefingLastsFiveSecondsThenTheCountdownFailsTheMissionAtZero) {
  start(0, with_time(0, 3));
  run(4.9);
  EXPECT_TRUE(f->active("UI/MissionsPanel"));
  EXPECT_EQ(time_text(), "03");
  run(0.2);  // 5.1 s
  EXPECT_FALSE(f->active("UI/MissionsPanel"));
  EXPECT_EQ(time_text(), "03");
  run(1.0);
  EXPECT_EQ(time_text(), "02");
  run(1.0);
  EXPECT_EQ(time_text(), "01");
  run(0.8);  // 7.9 s
  EXPECT_FALSE(f->active("UI/FailedPanel"));
  EXPECT_FALSE(gc().GameOverbool);
  run(0.2);  // 8.1 s
  EXPECT_EQ(time_text(), "00");
  EXPECT_TRUE(f->active("UI/FailedPanel"));
  EXPECT_TRUE(gc().GameOverbool);
  EXPECT_EQ(time_scale(), kFrozen);
  EXPECT_TRUE(f->active("UI/GamePlayPanel"));  // failing leaves the HUD up
  // Failing must not write the unlock level, not even a zero.
  EXPECT_FALSE(f->prefs().has_key("lock"));
  EXPECT_FALSE(completed());
}

TEST_F(Controller, TheCompletePanelSaysHowMuchTimeWasLeftAndTheFailedPanelThatTimeRanOut) {
  struct Case {
    const char* how;
    double seconds;  // played from the start, briefing included
    bool complete;
    std::string shown;
  };
  // The time left is 90 minus the whole steps since the briefing closed at 5 s. At 30.1 s there
  // have been 25 steps, leaving 65 s or "1:05"; at 94.1 s there have been 89, leaving one. At 95.1
  // s the ninetieth step has ended and the mission has already failed.
  const std::vector<Case> cases = {
      {"completed during the briefing", 2.0, true, "Time left 1:30"},
      {"completed after 25 steps", 30.1, true, "Time left 1:05"},
      {"completed on the last second", 94.1, true, "Time left 0:01"},
      {"the countdown ran out", 95.1, false, gameplaycontroller::kTimeUpReason},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    fresh();
    start(0, with_time(0, 90));
    run(c.seconds);
    if (c.complete) gc().MissionCompleteFun();
    ASSERT_EQ(f->active("UI/CompletePanel"), c.complete);
    ASSERT_EQ(f->active("UI/FailedPanel"), !c.complete);
    EXPECT_EQ(f->get<Text>(c.complete ? "UI/CompletePanel/TimeLeft" : "UI/FailedPanel/Reason").text, c.shown);
  }
  // Minutes are not limited to one digit, and a negative time is shown as zero, whereas format_00
  // keeps the sign.
  for (auto [seconds, shown] : {std::pair{600.0f, "Time left 10:00"}, std::pair{-3.0f, "Time left 0:00"}})
    EXPECT_EQ(gameplaycontroller::format_time_left(seconds), shown);
}

// The length is tested before the first step is waited for, so no extra second passes. The text
// keeps its starting value, "00" or "-04".
TEST_F(Controller, ACountdownOfZeroOrLessFailsAsTheBriefingCloses) {
  for (int seconds : {0, -4}) {
    SCOPED_TRACE(seconds);
    fresh();
    start(0, with_time(0, seconds));
    run(4.9);
    EXPECT_FALSE(f->active("UI/FailedPanel"));
    run(0.2);
    EXPECT_TRUE(f->active("UI/FailedPanel"));
    EXPECT_TRUE(gc().GameOverbool);
    EXPECT_EQ(time_text(), gameplaycontroller::format_00(static_cast<float>(seconds)));  // no step was counted
  }
}

// Steps end at 6, 7 and 8 s, taking the display from 10 to "07". After the change the text goes on
// to "06", so it counts down from its own value and is not worked out again from the new length.
TEST_F(Controller, TheCountdownReadsItsLengthAgainAtEveryStep) {
  start(0, with_time(0, 10));
  run(8.1);  // three steps done, the fourth is waiting
  EXPECT_EQ(time_text(), "07");
  gc().MissionTime[0] = 3;  // shorter than the steps already counted
  run(0.8);
  EXPECT_FALSE(f->active("UI/FailedPanel"));
  run(0.2);  // the fourth step ends and the test 4 < 3 ends the count
  EXPECT_EQ(time_text(), "06");
  EXPECT_TRUE(f->active("UI/FailedPanel"));
}

// The stop comes after one step. The 10 s that follow go well past 8 s, where the mission would
// have failed.
TEST_F(Controller, StoppingTheCountdownKeepsTheDisplayAndTheMissionAlive) {
  start(0, with_time(0, 3));
  run(6.1);
  EXPECT_EQ(time_text(), "02");
  gc().StopTimerCoroutine();
  run(10);
  EXPECT_EQ(time_text(), "02");
  EXPECT_FALSE(f->active("UI/FailedPanel"));
  EXPECT_FALSE(gc().GameOverbool);
}

// The comparison is for equality and happens once a frame. A counter that jumps over the target
// does not complete the mission, yet setting it back to 42 later does. Code that adds progress
// must therefore let a frame see the exact value. Completing level 4 stores 5, the next level, as
// the unlock.
TEST_F(Controller, OnlyACountEqualToTheTargetAtAFrameCompletes) {
  start(4);  // target 42
  gc().CheckpointCounter = 41;
  f->step();
  EXPECT_FALSE(completed());
  EXPECT_EQ(f->get<Slider>("UI/GamePlayPanel/Sliderer").value, 41.0f);
  gc().CheckpointCounter += 2;  // two progress events in one frame: 41 -> 43
  f->step();
  EXPECT_FALSE(completed());
  EXPECT_FALSE(f->active("UI/CompletePanel"));

  gc().CheckpointCounter = 42;
  f->step();
  EXPECT_EQ(f->log().count("mission complete fun"), 1);
  EXPECT_TRUE(f->active("UI/CompletePanel"));
  EXPECT_FALSE(f->active("UI/GamePlayPanel"));
  EXPECT_FALSE(f->at("UI/cf").active_self());
  EXPECT_EQ(time_scale(), kFrozen);
  EXPECT_EQ(f->prefs().get_int("lock"), 5);
  f->step(5);
  EXPECT_EQ(f->log().count("mission complete fun"), 1);  // the latch holds while the count stays at the target
}

// The mission fails at 6 s: five of briefing and one step. From then on the count is ignored even
// at the target, while the flag is still honoured and cleared. Frames go on being processed at the
// frozen time scale, which is why stepping is enough to see this.
TEST_F(Controller, AfterATimeOutOnlyTheCompletionFlagCanStillComplete) {
  start(4, with_time(4, 1));
  run(6.1);
  ASSERT_TRUE(f->active("UI/FailedPanel"));
  gc().CheckpointCounter = 42;
  f->step(3);
  EXPECT_FALSE(completed());
  gc().MissionCompete = true;
  f->step();
  EXPECT_EQ(f->log().count("mission complete fun"), 1);
  EXPECT_FALSE(gc().MissionCompete);
  EXPECT_TRUE(f->active("UI/CompletePanel"));
  EXPECT_TRUE(f->active("UI/FailedPanel"));  // nothing hides it
  EXPECT_EQ(f->prefs().get_int("lock"), 5);
}

// 100 is level 0's target, so the count and the flag each complete the mission in the first frame.
// In the second round the count is still 100 but latched, and the flag alone adds the third line.
// Repeating is harmless to the unlock, which is 1 each time.
TEST_F(Controller, CompletionHasNoGuardAndRunsAgainOnEveryRequest) {
  start(0);
  gc().MissionCompete = true;
  gc().CheckpointCounter = 100;  // count and flag in the same frame: both complete
  f->step();
  EXPECT_EQ(f->log().count("mission complete fun"), 2);
  gc().MissionCompete = true;
  f->step();
  EXPECT_EQ(f->log().count("mission complete fun"), 3);
  EXPECT_EQ(f->prefs().get_int("lock"), 1);
}

TEST_F(Controller, CompletionRaisesTheUnlockLevelButNeverLowersIt) {
  struct Case {
    int lock;  // -1: no key
    int level;
    int expected;
  };
  // The result is the larger of the old value and level + 1. With 7 stored, level 3 would give 4
  // and is ignored, while level 7 gives 8. Without a key, level 0 stores 1. Level 14 stores 15,
  // one past the last level, so readers of "lock" must expect that value.
  for (const Case& c : std::vector<Case>{{7, 3, 7}, {7, 7, 8}, {0, 14, 15}, {-1, 0, 1}, {3, 5, 6}}) {
    SCOPED_TRACE("lock " + std::to_string(c.lock) + ", level " + std::to_string(c.level));
    fresh();
    if (c.lock >= 0) f->prefs().set_int("lock", c.lock);
    start(c.level);
    gc().MissionCompleteFun();
    EXPECT_EQ(f->prefs().get_int("lock"), c.expected);
  }
}

TEST_F(Controller, PausingDuringTheBriefingStretchesItAndResumeShowsFootControlsOnlyInLevelsOneAndFive) {
  for (auto [level, cf_after] : std::vector<std::pair<int, bool>>{{0, false}, {1, true}, {2, false}, {5, true}}) {
    SCOPED_TRACE(level);
    fresh();
    start(level, with_time(level, 3));
    run(2);
    ASSERT_TRUE(f->press("UI/GamePlayPanel/Pause"));
    EXPECT_TRUE(f->active("UI/PausePanel"));
    EXPECT_FALSE(f->at("UI/cf").active_self());
    EXPECT_EQ(time_scale(), kFrozen);
    run(100);  // a long pause holds the briefing
    EXPECT_TRUE(f->active("UI/MissionsPanel"));
    ASSERT_TRUE(f->press("UI/PausePanel/Resume"));
    EXPECT_FALSE(f->active("UI/PausePanel"));
    EXPECT_EQ(f->at("UI/cf").active_self(), cf_after);
    EXPECT_EQ(time_scale(), 1.0f);
    run(2.8);
    EXPECT_TRUE(f->active("UI/MissionsPanel"));
    run(0.3);
    EXPECT_FALSE(f->active("UI/MissionsPanel"));
  }
}

// The pause starts at 6.1 s of game time. The two seconds after it lead to 8.1 s, just past the
// end of the third step, so the paused time was not counted.
TEST_F(Controller, TheFreezeHoldsTheCountdownWhilePaused) {
  start(0, with_time(0, 3));
  run(6.1);
  gc().OnClickPause();
  run(600);
  EXPECT_EQ(time_text(), "02");
  EXPECT_FALSE(f->active("UI/FailedPanel"));
  gc().OnClickResume();
  run(2.0);
  EXPECT_TRUE(f->active("UI/FailedPanel"));
}

// ShowMap works as a request: the next frame carries it out and clears it.
TEST_F(Controller, AMarkerRequestRevealsChildTwoOfTheLevelRootOnce) {
  start(3);
  gc().ShowMap = true;
  f->step();
  EXPECT_TRUE(f->active("Levels/L3/Marker"));
  EXPECT_FALSE(gc().ShowMap);
}

TEST_F(Controller, TheGrainButtonHidesItselfAndArmsBothCheckpointSwitches) {
  start(4);
  // Both switches are static and may still be set from an earlier test, so they are cleared here;
  // otherwise the checks below could pass without the button doing anything.
  tractorCon::CollectCheckPoint = false;
  CheckpointHelper::CollectCheckPoint = false;
  ASSERT_TRUE(f->press("UI/GamePlayPanel/GrainBTNs"));
  EXPECT_FALSE(f->active("UI/GamePlayPanel/GrainBTNs"));
  EXPECT_TRUE(tractorCon::CollectCheckPoint);
  EXPECT_TRUE(CheckpointHelper::CollectCheckPoint);
  EXPECT_TRUE(gc().ShowBtn);
}

TEST_F(Controller, TheMapCameraFollowsItsTargetAtItsOwnHeight) {
  start(0);
  // A height of 3 differs from the camera's 50, so copying the whole position would be noticed.
  f->at("Levels/L0/Vehicle").transform().set_position({5, 3, -7});
  f->step();
  Vec3 p = f->at("MapCam").transform().position();
  EXPECT_FLOAT_EQ(p.x, 5);
  EXPECT_FLOAT_EQ(p.y, 50);
  EXPECT_FLOAT_EQ(p.z, -7);
}

// Covers one value below the range, the first one above it and one far above. The briefing closing
// on time shows that play really goes on with level 0 and does not stop at the log message.
TEST_F(Controller, ASavedLevelOutsideTheLadderIsLoggedAndLevelZeroIsPlayed) {
  for (int sm : {-1, 15, 99}) {
    SCOPED_TRACE(sm);
    fresh();
    start(sm);
    EXPECT_TRUE(
        f->log().contains_text("saved level SM = " + std::to_string(sm) + " is outside 0..14; playing level 0"));
    EXPECT_EQ(gc().currentMission, 0);
    EXPECT_TRUE(f->active("Levels/L0"));
    EXPECT_EQ(f->prefs().get_int("SM"), sm);  // the store is left as it is
    run(5.1);
    EXPECT_FALSE(f->active("UI/MissionsPanel"));
  }
}

// Start-up, the frame update and the click each log under their own name, so the log tells where a
// reference was missing. Several frames are stepped to show that a failed update does not stop the
// ones after it.
TEST_F(Controller, AnEmptyControllerLogsItsMissingReferencesAndPlayGoesOn) {
  f->load(R"({"objects": [
    {"name": "Controller", "components": [{"class": "gameplaycontroller", "MissionTime": [5]}]},
    {"name": "Pause", "components": [{"class": "Button", "on_click": [{"target": "Controller", "operation": "OnClickPause"}]}]}]})");
  f->step(3);
  EXPECT_TRUE(f->log().contains_text("gameplaycontroller on 'Controller' on_start"));
  EXPECT_TRUE(f->log().contains_text("gameplaycontroller on 'Controller' on_update"));
  EXPECT_TRUE(f->press("Pause"));
  EXPECT_TRUE(f->log().contains_text("gameplaycontroller on 'Controller' OnClickPause"));
  EXPECT_EQ(time_scale(), kFrozen);  // the steps before the missing panel ran
}

TEST_F(Controller, ALevelMissingFromTheTablesIsNamedInTheLog) {
  GameplaySceneOptions o;
  // Keeps rows 0 to 3, so level 9 has no time. Its root stays inactive, as the scene built it.
  o.mission_time.resize(4);
  start(9, o);
  EXPECT_TRUE(f->log().contains_text("field 'MissionTime' has no entry 9"));
  EXPECT_FALSE(f->active("Levels/L9"));
}

// Scene switching through a registry: the main menu at index 0, the gameplay scene at 1.
struct SceneFlow : Controller {
  // The process id and the test name keep the directories apart when tests run in parallel, since
  // TearDown deletes the whole directory.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("furrow-gameplay-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // Declared before the registry that is built from it, so it is destroyed after it.
  std::unique_ptr<ContentLibrary> lib;
  std::unique_ptr<SceneRegistry> reg;

  // The files have to exist before the build order is read, and the registry must be attached
  // before a test asks for a scene. Each temporary stream closes at the end of its statement, so
  // the file is complete when the next step reads it.
  void SetUp() override {
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream(dir / "build.json") << R"({"scenes": [
      {"file": "scenes/menu.json", "names": ["MainMenu", "mainmenu"]},
      {"file": "scenes/gameplay.json", "names": ["gameplay"]}]})";
    std::ofstream(dir / "scenes/menu.json") << R"({"objects": [{"name": "Menu"}]})";
    write_gameplay({});
    lib = std::make_unique<ContentLibrary>(dir);
    reg = std::make_unique<SceneRegistry>(*lib);
    ASSERT_TRUE(reg->read_build_order());
    reg->attach(f->world());
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // Overwrites the scene file, so a test with its own options calls this before play().
  void write_gameplay(const GameplaySceneOptions& o) {
    std::ofstream(dir / "scenes/gameplay.json") << gameplay_scene(o).dump();
  }
  // Goes through the registry, unlike start(), so that the scene is one the buttons can reload. A
  // failed ASSERT in here leaves this helper only, and the test itself carries on.
  void play(int level) {
    f->prefs().set_int("SM", level);
    ASSERT_TRUE(f->world().load_scene({"gameplay", -1}));
    f->step();
  }
};

TEST_F(SceneFlow, NextStoresTheFollowingLevelAndReloadsTheSceneWrappingAfterTheLast) {
  // The cases share one world and store. The last level comes first to test the wrap from 14 to 0,
  // and its completion sets "lock" to 15, which the later cases keep.
  for (auto [level, next] : std::vector<std::pair<int, int>>{{14, 0}, {6, 7}, {0, 1}}) {
    SCOPED_TRACE(level);
    play(level);
    gameplaycontroller* old = &gc();
    old->MissionCompleteFun();
    ASSERT_TRUE(f->press("UI/CompletePanel/Next"));
    EXPECT_EQ(f->prefs().get_int("SM"), next);
    // The time scale is restored by the press itself, before the scene is switched.
    EXPECT_EQ(time_scale(), 1.0f);
    EXPECT_FALSE(f->active("UI/CompletePanel"));
    f->step();  // the switch runs at the end of this frame
    EXPECT_EQ(f->world().current_scene_name(), "gameplay");
    EXPECT_FALSE(gameplaycontroller::instance);  // the old controller went with its scene
    f->step();
    EXPECT_NE(&gc(), old);
    EXPECT_EQ(gameplaycontroller::instance.get(), &gc());
    EXPECT_EQ(gc().currentMission, next);
    EXPECT_TRUE(f->active("Levels/L" + std::to_string(next)));
    EXPECT_GE(f->prefs().get_int("lock"), next);  // the level reached is always playable
  }
}

TEST_F(SceneFlow, RestartReplaysTheSameLevelFromTheFailedPanel) {
  // One second of countdown makes level 6 fail at 6 s.
  write_gameplay(with_time(6, 1));
  play(6);
  run(6.1);
  ASSERT_TRUE(f->active("UI/FailedPanel"));
  ASSERT_TRUE(f->press("UI/FailedPanel/Restart"));
  // The first frame ends with the switch and the second runs the new controller's start-up. With
  // one step fewer, its fields would not be set yet.
  f->step(2);
  EXPECT_EQ(gc().currentMission, 6);
  EXPECT_FALSE(f->active("UI/FailedPanel"));
  EXPECT_TRUE(f->active("UI/MissionsPanel"));
  EXPECT_EQ(time_scale(), 1.0f);
  EXPECT_EQ(f->prefs().get_int("SM"), 6);
}

TEST_F(SceneFlow, MainMenuLeavesTheGameplaySceneFromThePausePanel) {
  play(2);
  gc().OnClickPause();
  ASSERT_TRUE(f->press("UI/PausePanel/MainMenu"));
  f->step();
  EXPECT_EQ(f->world().current_scene_name(), "MainMenu");
  // The menu scene has no controller, so neither a search nor the static pointer may find one. The
  // stored level stays 2 because leaving is not progress.
  EXPECT_EQ(f->world().find_component<gameplaycontroller>(), nullptr);
  EXPECT_FALSE(gameplaycontroller::instance);
  EXPECT_EQ(f->prefs().get_int("SM"), 2);
}

// The ad manager with one network per sequence, so that its log says which sequence was asked for:
// 0 (pause) shows EMPTY, 1 (navigation) MERROWINTERSTITIAL, 2 (mission end) APPLOVIN.
const json kAdManager = json::parse(R"({"name": "Ads", "components": [{"class": "TovaloSdk", "adSequences": [
  {"adSequence": ["EMPTY"], "skipFirst": false},
  {"adSequence": ["MERROWINTERSTITIAL"], "skipFirst": false},
  {"adSequence": ["APPLOVIN"], "failOver": "EMPTY", "skipFirst": false}]}]})");

struct Ads : SceneFlow {
  // Index of the first log line that asked() has not read. It assumes that the log only grows, so
  // a test using asked() must not call fresh() without setting this back to 0.
  std::size_t seen = 0;
  void SetUp() override {
    // The pointer is static, so it is cleared before the world is set up and again in TearDown.
    // Otherwise a test without a manager could see the one from another test.
    TovaloSdk::_instance = {};
    SceneFlow::SetUp();
  }
  void TearDown() override {
    TovaloSdk::_instance = {};
    SceneFlow::TearDown();
  }
  // The sequences asked for since the last call, in order.
  std::vector<int> asked() {
    std::vector<int> ids;
    const auto& lines = f->log().lines();
    // The member itself is the loop variable, so each line is reported once. Lines must match a
    // network name in full; a longer message that merely contains it is not counted.
    for (; seen < lines.size(); ++seen) {
      if (lines[seen] == "EMPTY") ids.push_back(0);
      if (lines[seen] == "MERROWINTERSTITIAL") ids.push_back(1);
      if (lines[seen] == "APPLOVIN") ids.push_back(2);
    }
    return ids;
  }
};

TEST_F(Ads, EachMomentAsksForItsSequence) {
  GameplaySceneOptions o;
  o.extra_roots.push_back(kAdManager);
  write_gameplay(o);
  play(3);
  // Throws away what start-up may have logged, so that the next call reports the pause alone.
  asked();
  using V = std::vector<int>;
  ASSERT_TRUE(f->press("UI/GamePlayPanel/Pause"));
  EXPECT_EQ(asked(), V{0});
  ASSERT_TRUE(f->press("UI/PausePanel/Resume"));
  EXPECT_EQ(asked(), V{});
  // Failing and completing both ask for sequence 2. The completion below follows the failure in
  // the same scene, which works because the flag and the count are set by hand.
  gc().MissionFailedFun();
  EXPECT_EQ(asked(), V{2});
  gc().MissionCompete = true;
  gc().CheckpointCounter = 100;  // count and flag in one frame: two completions, two requests
  f->step();
  EXPECT_EQ(asked(), (V{2, 2}));
  ASSERT_TRUE(f->press("UI/CompletePanel/Next"));
  EXPECT_EQ(asked(), V{1});
  f->step(2);
  ASSERT_EQ(gc().currentMission, 4);
  ASSERT_TRUE(f->press("UI/GamePlayPanel/Pause"));
  EXPECT_EQ(asked(), V{0});
  // Restart asks for no ad, while Next and MainMenu both ask for sequence 1.
  ASSERT_TRUE(f->press("UI/PausePanel/Restart"));
  EXPECT_EQ(asked(), V{});
  f->step(2);
  gc().OnClickPause();
  // Drops the request made by the pause, so that the menu button is checked alone.
  asked();
  ASSERT_TRUE(f->press("UI/PausePanel/MainMenu"));
  EXPECT_EQ(asked(), V{1});
  f->step();
  EXPECT_EQ(f->world().current_scene_name(), "MainMenu");
  EXPECT_FALSE(f->log().contains_text("GAME:"));
}

// Goes through pause, resume, failure, completion, next level and main menu in one run. Reaching
// level 4 and then the menu shows that the calls still do their other work when there is no
// manager to ask.
TEST_F(Ads, WithoutAManagerEveryAdCallIsSkippedQuietly) {
  play(3);
  ASSERT_EQ(TovaloSdk::Instance(), nullptr);
  gc().OnClickPause();
  gc().OnClickResume();
  gc().MissionFailedFun();
  gc().MissionCompleteFun();
  ASSERT_TRUE(f->press("UI/CompletePanel/Next"));
  f->step(2);
  EXPECT_EQ(gc().currentMission, 4);
  gc().OnClickMainMenu();
  f->step();
  EXPECT_EQ(f->world().current_scene_name(), "MainMenu");
  EXPECT_EQ(asked(), std::vector<int>{});
  EXPECT_FALSE(f->log().contains_text("GAME:"));
  EXPECT_FALSE(f->log().contains_text("ADS:"));
}

}  // namespace
}  // namespace furrow::testing
