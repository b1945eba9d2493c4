// The shipped levels' scenes move from start to end: at level 0's field the grain
// rises in the bin; at the silo the bin tips
// and swings while it unloads; at level 7's depot the trailer tips its crates; the
// porters walk with their crates held in front.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "Autopilot.h"
#include "Host.h"
#include "LevelGame.h"
#include "Script.h"

namespace furrow {
namespace {

float angle_between_vectors(Vec3 a, Vec3 b) {
  return std::acos(std::clamp(dot(a.normalized(), b.normalized()), -1.0f, 1.0f)) * 180.0f / 3.14159265f;
}

struct Played {
  testing::LevelGame game;
  PlayerAutopilot pilot;
  ScriptRunner runner;
  explicit Played(int level) : game(level, level), runner(*game.host, &pilot) {}

  void play(const char* text) {
    std::string err;
    auto script = parse_script(text, err);
    ASSERT_TRUE(script) << err;
    ScriptResult r = runner.run(*script);
    ASSERT_TRUE(r.ok) << r.line << ": " << r.expectation << "\n  seen: " << r.seen;
  }
  SceneObject& object(const std::string& path) {
    SceneObject* o = game.at(path);
    if (!o) throw std::runtime_error("no object at " + path);
    return *o;
  }
  Transform& at(const std::string& path) { return object(path).transform(); }
};

TEST(LevelAnimation, AtLevelZerosFieldTheGrainComesAboardAndAtTheSiloTheBinTipsAndSwings) {
  Played p(0);
  ASSERT_TRUE(p.game.host->load("gameplay"));
  Transform& bin = p.at("Levels/L0/Tractor/GrainBin");
  Transform& grain = p.at("Levels/L0/Tractor/GrainBin/QuadGrains");
  p.play("wait 2\ndrive-to Levels/L0/FieldPoint 40\nwait 1.2\n");
  // The loading straightens the bin (its world rotation); from then on it stands, until it unloads.
  const Quat bin_rest = bin.local_rotation();
  ASSERT_TRUE(p.object("Levels/L0/Tractor/GrainBin/QuadGrains").active_in_hierarchy());
  const float grain_start = grain.local_position().y;
  p.play("wait 4.5\n");
  EXPECT_GT(grain.local_position().y, grain_start + 0.2f) << "the grain rises in the bin";
  EXPECT_LT(angle_between(bin.local_rotation(), bin_rest), 0.01f) << "the bin does not tip while it fills";

  p.play("wait 2\nexpect active Cameras/ChaseCam yes\ndrive-to Levels/L0/SiloDrop 60\n");
  // How far the bin leans from the tractor's upright, degrees.
  Transform& tractor = p.at("Levels/L0/Tractor");
  auto tilt = [&] { return angle_between_vectors(bin.rotation().up(), tractor.rotation().up()); };
  EXPECT_LT(tilt(), 0.5f) << "upright on the way (it may have begun to tip on arriving)";
  p.play("wait 1.5\n");
  const float first = tilt();
  EXPECT_GT(first, 25.0f) << "unloading, the bin tips";
  p.play("wait 5\n");
  EXPECT_GT(std::fabs(tilt() - first), 1.0f) << "and five seconds later it leans otherwise: it swings";
  p.play("wait 4\nexpect active HUD/CompletePanel yes\n");
}

TEST(LevelAnimation, AtLevelSevenThePortersCarryTheirCratesInFrontAndTheTrailerTipsItsLoadAtTheDepot) {
  Played p(7);
  ASSERT_TRUE(p.game.host->load("gameplay"));
  p.play("wait 1\ndrive-to Levels/L7/Yard/LoaderBeacon\nwait 1\n");
  // The first porter walks his path with two crates: his arms hold them out in front.
  Transform& arm = p.at("Levels/L7/Yard/Porter1/Figure/ArmL");
  Transform& leg = p.at("Levels/L7/Yard/Porter1/Figure/LegL");
  ASSERT_TRUE(p.object("Levels/L7/Yard/Porter1/CarryA").active_in_hierarchy());
  float most_leg = 0;
  for (int i = 0; i < 60; ++i) {
    p.game.host->step();
    Vec3 hand = arm.local_rotation().rotate({0, -1, 0});
    EXPECT_GT(hand.z, 0.7f) << "frame " << i;
    most_leg = std::max(most_leg, angle_between(leg.local_rotation(), Quat::identity()));
  }
  EXPECT_GT(most_leg, 12.0f) << "walking";

  p.play("wait 13\nexpect active Levels/L7/Tractor/Trailer/Load yes\ndrive-to Levels/L7/Depot/Drop\n");
  Transform& trailer = p.at("Levels/L7/Tractor/Trailer");
  // The bed and a wheel of the trailer's look, wherever below it they are.
  auto below = [](auto& self, SceneObject& o, const std::string& name) -> SceneObject* {
    for (SceneObject* c : o.transform().children()) {
      if (c->name() == name) return c;
      if (SceneObject* found = self(self, *c, name)) return found;
    }
    return nullptr;
  };
  SceneObject* bed = below(below, p.object("Levels/L7/Tractor/Trailer/Look"), "Bed");
  SceneObject* wheel = below(below, p.object("Levels/L7/Tractor/Trailer/Look"), "WheelL");
  ASSERT_TRUE(bed && wheel);
  Transform& look = bed->transform();
  Transform& load = p.at("Levels/L7/Tractor/Trailer/Load");
  const Vec3 look_start = look.local_position(), load_start = load.local_position();
  const Quat trailer_start = trailer.rotation();
  const Vec3 wheel_start = wheel->transform().position();
  p.play("wait 3\n");
  EXPECT_GT(look.local_position().y, look_start.y + 0.6f) << "the bed rises over the rear hinge";
  EXPECT_LT(distance(wheel->transform().position(), wheel_start), 0.05f) << "the wheels stay on the ground";
  EXPECT_GT(load.local_position().y, load_start.y + 1.0f) << "and the crates with it";
  EXPECT_LT(angle_between(trailer.rotation(), trailer_start), 1.0f) << "the trailer's body stays as physics holds it";
  p.play("wait 8\nexpect active HUD/CompletePanel yes\n");
}

}  // namespace
}  // namespace furrow
