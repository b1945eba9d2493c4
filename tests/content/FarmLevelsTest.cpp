// The walkthroughs of levels 5 to 14 in the shipped gameplay scene win their
// levels with time to spare: at least half of the countdown is left. (That they
// play to their end, unlock the next level and log no engine errors is checked
// for every walkthrough by LevelWalkthroughTest.)
#include <gtest/gtest.h>

#include <string>

#include "Autopilot.h"
#include "Host.h"
#include "LevelGame.h"
#include "Script.h"
#include "gameplay/gameplaycontroller.h"
#include "platform/core/Log.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow {
namespace {

class FarmLevel : public ::testing::TestWithParam<int> {};

TEST_P(FarmLevel, ItsWalkthroughWinsItWithHalfTheCountdownLeft) {
  const int level = GetParam();
  std::string err;
  auto script = testing::level_walkthrough(level, err);
  ASSERT_TRUE(script) << err;

  testing::LevelGame game(level, level);
  Host& host = *game.host;
  ASSERT_TRUE(host.load("gameplay"));

  PlayerAutopilot pilot;
  ScriptRunner runner(host, &pilot);
  ScriptResult r = runner.run(*script);
  ASSERT_TRUE(r.ok) << "line " << r.line << ": " << r.expectation << "\n  seen: " << r.seen;

  const gameplaycontroller* gc = gameplaycontroller::instance.get();
  ASSERT_NE(gc, nullptr);
  ASSERT_EQ(gc->currentMission, level);
  const float countdown = static_cast<float>(gc->MissionTime.at(static_cast<std::size_t>(level)));
  EXPECT_GE(gc->TimeCounter, 0.5f * countdown) << "of " << countdown << " s";
}

INSTANTIATE_TEST_SUITE_P(Content, FarmLevel, ::testing::Range(5, 15),
                         [](const auto& p) { return "Level" + std::to_string(p.param); });

}  // namespace
}  // namespace furrow
