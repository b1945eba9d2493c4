// The controls of play in the shipped scenes, driven by scripted play: the back
// key in a farm level and on the bus route, the arrow keys, and the controls that
// Resume gives back in level 1 once the milk truck has taken over.
#include <gtest/gtest.h>

#include <string>

#include "Autopilot.h"
#include "Host.h"
#include "MenusGame.h"
#include "Script.h"
#include "gameplay/GamePlayController.h"
#include "gameplay/gameplaycontroller.h"
#include "gameplay/passangerController.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow::testing {
namespace {

// The bus route's class-wide flags outlive its scene.
void reset_route_flags() {
  GamePlayController::ShowNextStop = GamePlayController::MissionComplete = GamePlayController::MissionFailed = false;
  passangerController::MoveToward = false;
}

// The shipped game with an in-memory store, started at one farm level or on the bus route.
struct Play {
  explicit Play(const std::string& scene, int level = 0) {
    set_log_echo(false);
    reset_route_flags();
    // Steering is global to the vehicle package: every game starts with the buttons.
    SteeringFlags::steering_wheel = SteeringFlags::accelerometer = false;
    VehicleController::tilt = VehicleController::wheel = 0;
    HostOptions o;
    o.content_dir = FURROW_CONTENT_SOURCE_DIR;
    o.prefs_file = ":memory:";
    host = std::make_unique<Host>(o);
    EXPECT_TRUE(host->start());
    host->prefs().set_int("SM", level);
    host->prefs().set_int("lock", level);
    EXPECT_TRUE(host->load(scene));
  }
  ~Play() { reset_route_flags(); }

  // Plays the script; an empty string when every expectation held, else what failed.
  std::string run(const std::string& text) {
    ScriptRunner runner(*host, &pilot);
    ScriptResult r = MenusGame::play(text, runner);
    return r.ok ? "" : "line " + std::to_string(r.line) + ": " + r.expectation + "\n  seen: " + r.seen;
  }
  SceneObject& at(const std::string& path) {
    SceneObject* o = host->world().find_path(path);
    if (!o) throw std::runtime_error("no object at " + path);
    return *o;
  }

  PlayerAutopilot pilot;
  std::unique_ptr<Host> host;
};

const char* const kEscape = "key down Escape\nframes 1\nkey up Escape\nframes 1\n";

TEST(BackKeyInPlay, EscapeOpensAndClosesThePausePanelAndDoesNothingOverAnEndPanel) {
  struct Case {
    const char* scene;
    const char* pause_panel;
  };
  for (Case c : {Case{"gameplay", "HUD/PausePanel"}, Case{"BusRoute", "UI/Pause"}}) {
    SCOPED_TRACE(c.scene);
    Play p(c.scene);
    const std::string panel = c.pause_panel;
    EXPECT_EQ(p.run(std::string("wait 6\n") + kEscape + "expect active " + panel + " yes\nwait 3\n" + kEscape +
                    "expect active " + panel + " no\n"),
              "");
    EXPECT_EQ(p.host->world().time().time_scale, 1.0f);

    // Over the failed panel the back key opens no pause panel.
    if (auto* farm = gameplaycontroller::instance.get()) farm->MissionFailedFun();
    if (auto* route = p.host->world().find_component<GamePlayController>()) route->MissionFailedfun();
    EXPECT_EQ(p.run(kEscape + ("expect active " + panel + " no\n")), "");
  }
}

TEST(BackKeyInPlay, TheBusRoutesPauseStaysShutOverTheStopCompletePanelAndAfterNext) {
  Play p("BusRoute");
  p.host->step();
  p.host->world().find_component<GamePlayController>()->MissionCompleteFun();
  EXPECT_EQ(p.run(std::string(kEscape) + "click UI/HUD/PauseButton\n"
                                         "expect active UI/Pause no\n"
                                         "click UI/Complete/Next\n"
                                         "wait 2\n"
                                         "expect active UI/Pause no\n"
                                         "expect text UI/HUD/TimeBox/Time \"68\"\n"),
            "");
}

TEST(ArrowKeys, ATractorLetGoOfAsTheSteeringIsPressedStopsAccelerating) {
  Play p("gameplay", 0);
  const auto& tractor = *p.at("Levels/L0").child(0)->get_component<VehicleController>();
  // The accelerator comes up in the same frame as Left goes down.
  EXPECT_EQ(p.run("wait 1\n"
                  "key down Up\n"
                  "wait 2\n"
                  "key up Up\n"
                  "key down Left\n"
                  "wait 0.5\n"
                  "key up Left\n"
                  "frames 1\n"),
            "");
  const float let_go = tractor.speed();
  EXPECT_GT(let_go, 2.0f);
  EXPECT_EQ(p.run("wait 3\n"), "");
  for (const char* b : {"Accelerate", "Brake", "Left", "Right"})
    EXPECT_FALSE(p.at(std::string("HUD/Gameplay/Drive/") + b).get_component<DrivingButton>()->pressed) << b;
  EXPECT_LE(tractor.speed(), let_go) << "the tractor drives on by itself";
}

TEST(FootPad, ResumeInLevelOneGivesBackTheTrucksControlsAfterTheHandOver) {
  // Level 1's walkthrough as far as the hand-over to the milk truck.
  std::string walk = read_text(content_file("walkthroughs/level01.play"));
  walk.resize(walk.find("drive-to Levels/L1/Dairy"));
  Play p("gameplay", 1);
  EXPECT_EQ(p.run(walk + "click HUD/Gameplay/Pause\n"
                         "expect active HUD/Gameplay/Foot no\n"
                         "click HUD/PausePanel/Resume\n"
                         "frames 2\n"
                         "expect active HUD/Gameplay/Foot no\n"
                         "expect active HUD/Gameplay/Drive yes\n"
                         "drive-to Levels/L1/Dairy 60\n"
                         "wait 0.5\n"
                         "expect active HUD/CompletePanel yes\n"),
            "");
}

}  // namespace
}  // namespace furrow::testing
