// The vehicle's wheels on their springs: the height it rides at, what its wheels stand on, a bump, and the
// steering that narrows with speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "SceneFixture.h"

namespace furrow::testing {
namespace {

// A tractor whose chassis collider's bottom is at its origin, over ground whose top is at y = 0, and `extra`
// objects (JSON, each with a leading comma).
std::string yard(const std::string& controller, const std::string& extra = "", float start_y = 0.02f) {
  return R"({"objects": [
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"class": "Collider", "size": [400, 1, 400]}]},
  {"name": "Tractor", "position": [0, )" +
         std::to_string(start_y) + R"(, 0], "components": [
    {"class": "RigidBody", "mass": 1500},
    {"class": "Collider", "center": [0, 0.75, 0], "size": [2, 1.5, 4], "friction": 0},
    {"class": "VehicleController")" +
         controller + R"(}]},
  {"name": "Controls", "children": [
    {"name": "Race", "components": [{"class": "DrivingButton", "kind": "Accelerate"}]},
    {"name": "Right", "components": [{"class": "DrivingButton", "kind": "Right"}]}]})" +
         extra + "]}";
}

void hold(SceneFixture& f, const char* button, bool on = true) {
  auto& b = f.get<DrivingButton>(std::string("Controls/") + button);
  b.pressed = on;
  b.input = on ? 1.0f : 0.0f;
}

Vec3 where(SceneFixture& f) { return f.at("Tractor").transform().position(); }

struct RideCase {
  const char* name;
  const char* controller;  // fields of the VehicleController
  const char* extra;       // more objects in the yard
  float surface;           // the top of what the wheels should stand on
  float clearance;         // how far the chassis should ride above it
};

class Ride : public ::testing::TestWithParam<RideCase> {};

// The chassis rides its clearance above what the wheels stand on: static colliders and kinematic bodies carry
// the wheels, trigger volumes do not.
TEST_P(Ride, TheChassisRidesItsClearanceAboveWhatTheWheelsStandOn) {
  const RideCase& c = GetParam();
  SceneFixture f;
  f.load(yard(c.controller, c.extra, 0.45f));
  f.advance(3.0);
  const Vec3 settled = where(f);
  EXPECT_NEAR(settled.y, c.surface + c.clearance, 0.015f);
  f.advance(0.5);
  EXPECT_LT((where(f) - settled).length(), 0.002f) << "at rest";
  auto& body = f.get<RigidBody>("Tractor");
  ASSERT_EQ(body.wheel_count(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(body.wheel(i).on_ground) << "wheel " << i;
}

// A slab 0.3 m high under the whole tractor, of the kind the case names.
#define SLAB(components) R"(, {"name": "Slab", "position": [0, 0.2, 0], "components": [)" components R"(]})"

INSTANTIATE_TEST_SUITE_P(
    Vehicle, Ride,
    ::testing::Values(
        RideCase{"OnTheGround", "", "", 0.0f, 0.05f},
        RideCase{"HigherClearanceSoftSprings", R"(, "ground_clearance": 0.2, "suspension_stiffness": 12)", "", 0.0f,
                 0.2f},
        RideCase{"OnAStaticSlab", "", SLAB(R"({"class": "Collider", "size": [10, 0.2, 10]})"), 0.3f, 0.05f},
        RideCase{"OnAKinematicSlab", "",
                 SLAB(R"({"class": "RigidBody", "is_kinematic": true}, {"class": "Collider", "size": [10, 0.2, 10]})"),
                 0.3f, 0.05f},
        // A round hill 20 m in radius, its top 0.3 m up: under the wheels (1.52 m off its top) it is 0.242 m high.
        RideCase{"OnAStaticSphere", "",
                 R"(, {"name": "Hill", "position": [0, -19.7, 0], "components": [
                   {"class": "Collider", "shape": "Sphere", "radius": 20}]})",
                 0.242f, 0.05f},
        RideCase{"ThroughATriggerVolume", "",
                 SLAB(R"({"class": "Collider", "size": [10, 0.2, 10], "is_trigger": true})"), 0.0f, 0.05f}),
    [](const auto& p) { return std::string(p.param.name); });

// Driving over a bump lifts and pitches the body on its springs; past it the body settles back to its height.
TEST(VehicleSuspension, AVehicleOverABumpRisesAndSettles) {
  SceneFixture f;
  f.load(yard("", R"(, {"name": "Bump", "position": [0, 0.06, 8], "components": [
    {"class": "Collider", "size": [6, 0.12, 1.2]}]})"));
  f.advance(1.0);
  const float rest = where(f).y;
  hold(f, "Race");
  float highest = rest, nose_up = 0, nose_down = 0;
  for (int frame = 0; frame < 600 && where(f).z < 14.0f; ++frame) {
    f.step();
    highest = std::max(highest, where(f).y);
    const float pitch = f.at("Tractor").transform().forward().y;
    nose_up = std::max(nose_up, pitch);
    nose_down = std::min(nose_down, pitch);
  }
  ASSERT_GE(where(f).z, 14.0f) << "drove past the bump";
  hold(f, "Race", false);
  EXPECT_GT(highest - rest, 0.04f) << "lifted by the bump";
  EXPECT_GT(nose_up, 0.01f) << "front wheels up first";
  EXPECT_LT(nose_down, -0.01f) << "then the rear ones";
  f.advance(2.0);
  EXPECT_NEAR(where(f).y, rest, 0.01f);
  const float later = where(f).y;
  f.advance(0.5);
  EXPECT_NEAR(where(f).y, later, 0.002f) << "no longer bouncing";
  EXPECT_NEAR(f.at("Tractor").transform().forward().y, 0.0f, 0.005f) << "level again";
}

// Full lock at a walk, far less at speed, so a fast turn pulls no more than max_cornering sideways.
TEST(VehicleSuspension, TheSteeringNarrowsWithSpeed) {
  SceneFixture f;
  f.load(yard(R"(, "max_speed": 14)"));
  auto& car = f.get<VehicleController>("Tractor");
  hold(f, "Right");
  f.advance(1.0);
  EXPECT_NEAR(car.steering(), 1.0f, 1e-3f) << "standing";
  hold(f, "Right", false);
  hold(f, "Race");
  f.advance(1.0);
  for (int frame = 0; frame < 600 && car.speed() < 12.0f; ++frame) f.step();
  ASSERT_GE(car.speed(), 12.0f);
  hold(f, "Right");
  f.advance(1.0);
  const float v = car.speed();
  const float yaw_rate = f.get<RigidBody>("Tractor").angular_velocity().y;
  EXPECT_LT(car.steering(), 0.3f);
  EXPECT_GT(car.steering(), 0.05f);
  EXPECT_LT(std::fabs(v * yaw_rate), 6.0f * 1.15f) << "sideways pull within max_cornering";
  EXPECT_GT(std::fabs(v * yaw_rate), 2.0f) << "and it does turn";
}

// The engine pushes less near the top speed and never past it.
TEST(VehicleSuspension, TheEngineFadesTowardsTheTopSpeed) {
  SceneFixture f;
  f.load(yard(R"(, "max_speed": 8)"));
  auto& car = f.get<VehicleController>("Tractor");
  hold(f, "Race");
  f.advance(0.5);
  EXPECT_NEAR(car.throttle(), 1.0f, 1e-3f) << "full push when slow";
  f.advance(4.0);
  EXPECT_LE(car.speed(), 8.0f);
  EXPECT_GT(car.speed(), 7.5f);
  EXPECT_LT(car.throttle(), 0.5f) << "little push at the top";
}

}  // namespace
}  // namespace furrow::testing
