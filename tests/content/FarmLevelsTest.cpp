// Plays the walkthroughs of levels 5 to 9 in a stand-in for the gameplay scene
// (tests/content/data/levels_b_scene.json: the controller, HUD, cameras, minimap and
// ground that level files reference, with the shipped level files "use"d in it):
// each level loads cleanly and its walkthrough wins it well within its countdown.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "Autopilot.h"
#include "Host.h"
#include "Script.h"
#include "gameplay/gameplaycontroller.h"
#include "platform/core/Log.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class FarmLevel : public ::testing::TestWithParam<int> {};

TEST_P(FarmLevel, ItsWalkthroughWinsItWithTimeToSpareAndNothingGoesWrong) {
  const int level = GetParam();
  char name[32];
  std::snprintf(name, sizeof name, "level%02d.play", level);
  const fs::path play = fs::path(FURROW_CONTENT_SOURCE_DIR) / "walkthroughs" / name;
  std::string err;
  auto script = parse_script(read_file(play), err);
  ASSERT_TRUE(script) << play << ": " << err;

  set_log_echo(false);
  LogCapture log;
  // Steering is global to the vehicle package (a settings test may have left it on the wheel).
  SteeringFlags::steering_wheel = SteeringFlags::accelerometer = false;
  VehicleController::tilt = VehicleController::wheel = 0;
  HostOptions o;
  o.prefs_file = ":memory:";
  Host host(o);
  ASSERT_TRUE(host.start());
  host.prefs().set_int("SM", level);
  host.prefs().set_int("lock", level);
  ASSERT_TRUE(host.load((fs::path(FURROW_TEST_SOURCE_DIR) / "content/data/levels_b_scene.json").string()));

  PlayerAutopilot pilot;
  ScriptRunner runner(host, &pilot);
  ScriptResult r = runner.run(*script);
  EXPECT_TRUE(r.ok) << name << ":" << r.line << ": " << r.expectation << "\n  seen: " << r.seen;
  EXPECT_EQ(host.prefs().get_int("lock"), level + 1);

  const gameplaycontroller* gc = gameplaycontroller::instance.get();
  ASSERT_NE(gc, nullptr);
  EXPECT_EQ(gc->currentMission, level);
  // At least half of the countdown is left when the level is won.
  EXPECT_GE(gc->TimeCounter, 0.5f * static_cast<float>(gc->MissionTime[static_cast<std::size_t>(level)]));

  // Engine errors carry a module tag ("SCENE: ...", "GAME: ..."): none while loading or playing.
  const std::regex tagged("^[A-Z]+: .*");
  for (const std::string& line : log.lines()) EXPECT_FALSE(std::regex_match(line, tagged)) << line;
}

INSTANTIATE_TEST_SUITE_P(Content, FarmLevel, ::testing::Values(5, 6, 7, 8, 9),
                         [](const auto& p) { return "Level" + std::to_string(p.param); });

}  // namespace
}  // namespace furrow
