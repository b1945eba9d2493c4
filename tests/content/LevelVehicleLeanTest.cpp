// The vehicles of the farm levels ride on their springs: driven hard into a
// turn, the body leans over (its up vector tilts) and then comes back upright
// once it is stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Autopilot.h"
#include "Host.h"
#include "LevelGame.h"
#include "Script.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow {
namespace {

struct LeaningVehicle {
  int level;
  const char* path;
};

class LevelVehicleLean : public ::testing::TestWithParam<LeaningVehicle> {};

TEST_P(LevelVehicleLean, ItLeansInAFullLockTurnAndStandsUprightAgain) {
  const LeaningVehicle& c = GetParam();
  testing::LevelGame game(c.level, c.level);
  Host& host = *game.host;
  ASSERT_TRUE(host.load("gameplay"));
  PlayerAutopilot pilot;
  ScriptRunner runner(host, &pilot);
  auto play = [&](const char* text) {
    std::string err;
    auto script = parse_script(text, err);
    ASSERT_TRUE(script) << err;
    ScriptResult r = runner.run(*script);
    ASSERT_TRUE(r.ok) << r.line << ": " << r.expectation << "\n  seen: " << r.seen;
  };
  SceneObject* vehicle = game.at(c.path);
  ASSERT_NE(vehicle, nullptr) << c.path;
  const auto* controller = vehicle->get_component<VehicleController>();
  ASSERT_NE(controller, nullptr);

  // How far the body rolls: the sideways tilt of its axle line, in degrees (0 while it stands level).
  auto roll = [&] { return std::asin(std::clamp(vehicle->transform().right().y, -1.0f, 1.0f)) * 180.0f / 3.14159265f; };

  play("wait 1\nkey down Up\nwait 2\nkey down Right\n");
  ASSERT_GT(controller->speed(), 2.0f) << "under way before the turn";
  float most_roll = 0.0f;
  for (int frame = 0; frame < 120; ++frame) {
    host.step();
    most_roll = std::max(most_roll, std::fabs(roll()));
  }
  EXPECT_GT(most_roll, 0.3f) << "leans in the turn";
  EXPECT_LT(most_roll, 10.0f) << "without tipping over";

  play("key up Right\nwait 3\n");
  EXPECT_LT(std::fabs(roll()), most_roll / 3) << "upright again on the straight";
}

INSTANTIATE_TEST_SUITE_P(Content, LevelVehicleLean,
                         ::testing::Values(LeaningVehicle{6, "Levels/L6/Combine"},
                                           LeaningVehicle{8, "Levels/L8/Tractor"},
                                           LeaningVehicle{7, "Levels/L7/Tractor"},
                                           LeaningVehicle{9, "Levels/L9/Truck"}),
                         [](const auto& p) { return "Level" + std::to_string(p.param.level); });

}  // namespace
}  // namespace furrow
