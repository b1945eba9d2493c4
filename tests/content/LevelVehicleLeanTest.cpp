// The vehicles of the farm levels ride on their springs: driven hard into a
// turn, the body leans over (its up vector tilts) and comes back upright on the
// straight; over the hump on level 7's way to the yard the tractor rises,
// pitches and settles again.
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

TEST(LevelVehicleRide, TheTractorOfLevelSevenRidesOverTheHumpOnItsWayToTheYard) {
  testing::LevelGame game(7, 7);
  Host& host = *game.host;
  ASSERT_TRUE(host.load("gameplay"));
  PlayerAutopilot pilot;
  ScriptRunner runner(host, &pilot);
  auto play = [&](const char* text) {
    std::string err;
    auto script = parse_script(text, err);
    ASSERT_TRUE(script) << err;
    ASSERT_TRUE(runner.run(*script).ok) << text;
  };
  SceneObject* tractor = game.at("Levels/L7/Tractor");
  SceneObject* hump = game.at("Levels/L7/Hump");
  ASSERT_NE(tractor, nullptr);
  ASSERT_NE(hump, nullptr);
  // Standing on its springs (a little nose up under the hitched trailer's weight).
  play("wait 1\n");
  const float rest = tractor->transform().position().y;
  const float rest_pitch = tractor->transform().forward().y;
  play("key down Up\n");

  // Along the hump from its foot to a few metres past it.
  const float hump_z = hump->transform().position().z;
  float highest = rest, approach_pitch = 0.0f, nose_up = -1.0f;
  bool on_the_way = true;
  for (int frame = 0; frame < 600 && tractor->transform().position().z < hump_z + 8.0f; ++frame) {
    host.step();
    const Vec3 at = tractor->transform().position();
    if (at.z < hump_z - 6.0f) continue;
    if (on_the_way) approach_pitch = tractor->transform().forward().y;  // under way, before the rise
    on_the_way = false;
    highest = std::max(highest, at.y);
    nose_up = std::max(nose_up, tractor->transform().forward().y);
  }
  ASSERT_GE(tractor->transform().position().z, hump_z + 8.0f) << "drove past the hump";
  EXPECT_GT(highest - rest, 0.05f) << "lifted by the hump";
  EXPECT_GT(nose_up - approach_pitch, 0.01f) << "nose up on the rise";
  // Settled again on the flat beyond, still driving.
  for (int frame = 0; frame < 90; ++frame) host.step();
  EXPECT_NEAR(tractor->transform().position().y, rest, 0.02f);
  EXPECT_NEAR(tractor->transform().forward().y, rest_pitch, 0.01f);
}

}  // namespace
}  // namespace furrow
