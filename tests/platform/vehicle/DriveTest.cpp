// The drive model on a Bullet body: pedals, steering from buttons, wheel and tilt,
// player control, freezing, repeatability, the follow camera and a trailer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SceneFixture.h"

namespace furrow::testing {
namespace {

constexpr const char* kYard = R"({"objects": [
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"class": "Collider", "size": [400, 1, 400]}]},
  {"name": "Tractor", "tag": "Player", "position": [0, 0.02, 0], "components": [
    {"class": "RigidBody", "mass": 1500},
    {"class": "Collider", "center": [0, 0.75, 0], "size": [2, 1.5, 4], "friction": 0},
    {"class": "VehicleController"}]},
  {"name": "Controls", "children": [
    {"name": "Race", "components": [{"class": "DrivingButton", "kind": "Accelerate"}]},
    {"name": "Brake", "components": [{"class": "DrivingButton", "kind": "Brake"}]},
    {"name": "Left", "components": [{"class": "DrivingButton", "kind": "Left"}]},
    {"name": "Right", "components": [{"class": "DrivingButton", "kind": "Right"}]}]},
  {"name": "ChaseCam", "position": [0, 5, -20], "components": [{"class": "FollowCamera", "target": "Tractor"}]}]})";

// Holds a driving button as the arrow keys do: pressed flag on, input 1.
void hold(SceneFixture& f, const char* button, bool on = true) {
  auto& b = f.get<DrivingButton>(std::string("Controls/") + button);
  b.pressed = on;
  b.input = on ? 1.0f : 0.0f;
}

Vec3 where(SceneFixture& f) { return f.at("Tractor").transform().position(); }
// Heading in degrees, positive to the right (towards +x) of the start direction (+z).
float heading(SceneFixture& f) {
  Vec3 fwd = f.at("Tractor").transform().forward();
  return std::atan2(fwd.x, fwd.z) * kRadToDeg;
}

struct DriveCase {
  const char* name;
  void (*setup)(SceneFixture&);
  float min_forward, max_forward;  // metres along z after 3 s
  float min_heading, max_heading;  // degrees
};

class Driving : public ::testing::TestWithParam<DriveCase> {};

TEST_P(Driving, ThePedalsAndTheSteeringMoveTheVehicle) {
  const DriveCase& c = GetParam();
  SceneFixture f;
  f.load(kYard);
  c.setup(f);
  f.advance(3.0);
  EXPECT_GE(where(f).z, c.min_forward);
  EXPECT_LE(where(f).z, c.max_forward);
  EXPECT_GE(heading(f), c.min_heading);
  EXPECT_LE(heading(f), c.max_heading);
  EXPECT_NEAR(where(f).y, 0.0f, 0.1f);  // on its wheels
}

INSTANTIATE_TEST_SUITE_P(
    Vehicle, Driving,
    ::testing::Values(
        DriveCase{"StandingStill", [](SceneFixture&) {}, -0.01f, 0.01f, -0.1f, 0.1f},
        DriveCase{"AccelerateDrivesStraightOn", [](SceneFixture& f) { hold(f, "Race"); }, 15.0f, 36.0f, -0.5f, 0.5f},
        DriveCase{"RightButtonTurnsRight",
                  [](SceneFixture& f) {
                    hold(f, "Race");
                    hold(f, "Right");
                  },
                  0.0f, 36.0f, 30.0f, 180.0f},
        DriveCase{"LeftButtonTurnsLeft",
                  [](SceneFixture& f) {
                    hold(f, "Race");
                    hold(f, "Left");
                  },
                  0.0f, 36.0f, -180.0f, -30.0f},
        DriveCase{"SteeringWheelSteersAndTheButtonsDoNot",
                  [](SceneFixture& f) {
                    SteeringFlags::steering_wheel = true;
                    VehicleController::wheel = 0.5f;
                    hold(f, "Race");
                    hold(f, "Left");
                  },
                  0.0f, 36.0f, 10.0f, 180.0f},
        DriveCase{"TiltSteers",
                  [](SceneFixture& f) {
                    SteeringFlags::accelerometer = true;
                    VehicleController::tilt = -1.0f;
                    hold(f, "Race");
                    hold(f, "Right");
                  },
                  0.0f, 36.0f, -180.0f, -30.0f},
        DriveCase{"BrakeFromStandstillReverses", [](SceneFixture& f) { hold(f, "Brake"); }, -12.0f, -3.0f, -0.5f, 0.5f},
        DriveCase{"AFrozenVehicleDoesNotMove",
                  [](SceneFixture& f) {
                    f.get<RigidBody>("Tractor").freeze();
                    hold(f, "Race");
                    hold(f, "Right");
                  },
                  -0.001f, 0.001f, -0.001f, 0.001f},
        DriveCase{"HiddenControlsDriveNothing",
                  [](SceneFixture& f) {
                    hold(f, "Race");
                    f.at("Controls").set_active(false);
                  },
                  -0.01f, 0.01f, -0.1f, 0.1f}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(VehicleDrive, TakingPlayerControlAwayStopsTheVehicleAndGivingItBackDrivesOn) {
  SceneFixture f;
  f.load(kYard);
  auto& car = f.get<VehicleController>("Tractor");
  hold(f, "Race");
  f.advance(2.0);
  EXPECT_GT(car.speed(), 8.0f);
  car.set_player_control(false);  // the accelerate button stays held
  f.advance(2.0);
  EXPECT_LT(std::fabs(car.speed()), 0.05f);
  Vec3 stopped = where(f);
  f.advance(1.0);
  EXPECT_LT(distance(where(f), stopped), 0.05f);
  car.set_player_control(true);
  f.advance(1.0);
  EXPECT_GT(where(f).z, stopped.z + 2.0f);
}

TEST(VehicleDrive, AccelerateWhileRollingBackBrakesFirst) {
  SceneFixture f;
  f.load(kYard);
  auto& car = f.get<VehicleController>("Tractor");
  hold(f, "Brake");
  f.advance(2.0);
  ASSERT_LT(car.speed(), -3.0f);
  hold(f, "Brake", false);
  hold(f, "Race");
  f.advance(0.1);
  EXPECT_LT(car.speed(), 0.0f);  // still rolling back, slower
  EXPECT_GT(car.speed(), -3.9f);
  f.advance(2.0);
  EXPECT_GT(car.speed(), 3.0f);
}

// A drive with pedals and steering changing on the way; the pose after each second.
std::vector<float> scripted_drive() {
  SceneFixture f;
  f.load(kYard);
  std::vector<float> trace;
  auto sample = [&] {
    Vec3 p = where(f);
    Quat q = f.at("Tractor").transform().rotation();
    trace.insert(trace.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
  };
  hold(f, "Race");
  f.advance(2.0);
  sample();
  hold(f, "Left");
  f.advance(1.5);
  sample();
  SteeringFlags::steering_wheel = true;
  VehicleController::wheel = 0.7f;
  f.advance(1.5);
  sample();
  hold(f, "Race", false);
  hold(f, "Brake");
  f.advance(3.0);
  sample();
  return trace;
}

TEST(VehicleDrive, TheSameDriveTwiceEndsInExactlyTheSamePlace) {
  std::vector<float> a = scripted_drive();
  SteeringFlags::steering_wheel = false;
  VehicleController::wheel = 0;
  std::vector<float> b = scripted_drive();
  EXPECT_EQ(a, b);
}

TEST(VehicleDrive, TheFollowCameraSitsBehindItsTargetAndSwitchesTargetAtOnce) {
  SceneFixture f;
  f.load(kYard);
  hold(f, "Race");
  hold(f, "Right");
  f.advance(4.0);
  Transform& cam = f.at("ChaseCam").transform();
  Transform& car = f.at("Tractor").transform();
  Vec3 back = cam.position() - car.position();
  EXPECT_LT(dot(back, car.forward()), -5.0f);  // behind
  EXPECT_NEAR(back.y, 4.0f, 0.5f);
  EXPECT_GT(dot(cam.forward(), car.position() - cam.position()), 0.0f);  // looking at it

  // A disabled follow camera stays where it is.
  f.get<FollowCamera>("ChaseCam").set_enabled(false);
  Vec3 parked = cam.position();
  f.advance(1.0);
  EXPECT_EQ(cam.position(), parked);

  // A new target is taken up in one frame.
  f.get<FollowCamera>("ChaseCam").set_enabled(true);
  f.get<FollowCamera>("ChaseCam").set_target(&f.at("Ground"));
  f.step();
  EXPECT_LT(distance(cam.position(), Vec3{0, 4 - 0.5f, -9}), 0.01f);
}

TEST(VehicleDrive, ATrailerJoinedToTheBusFollowsItThroughATurn) {
  SceneFixture f;
  f.load(R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"class": "Collider", "size": [400, 1, 400]}]},
    {"name": "Bus", "position": [0, 0.02, 0], "components": [
      {"class": "RigidBody", "mass": 4000},
      {"class": "Collider", "center": [0, 1.2, 0], "size": [2.4, 2.4, 8], "friction": 0},
      {"class": "VehicleController", "motor_force": 16000, "wheelbase": 5, "max_speed": 6, "max_steer_angle": 20}]},
    {"name": "Trali", "position": [0, 0.02, -8], "components": [
      {"class": "RigidBody", "mass": 800, "angular_drag": 3},
      {"class": "Collider", "center": [0, 0.8, 0], "size": [2.2, 1.6, 5], "friction": 2,
       "anisotropic_friction": [1, 1, 0.02]},
      {"class": "ConfigurableJoint", "connected_body": "Bus", "anchor": [0, 0.8, 3.5], "angular_y_motion": "Free"}]},
    {"name": "Race", "components": [{"class": "DrivingButton", "kind": "Accelerate", "pressed": true, "input": 1}]},
    {"name": "Right", "components": [{"class": "DrivingButton", "kind": "Right"}]}]})");
  Transform& bus = f.at("Bus").transform();
  Transform& trailer = f.at("Trali").transform();
  auto hitch_gap = [&] { return distance(trailer.to_world({0, 0.8f, 3.5f}), bus.to_world({0, 0.8f, -4.5f})); };
  EXPECT_LT(hitch_gap(), 0.01f);
  f.advance(3.0);
  EXPECT_GT(trailer.position().z, 4.0f);
  EXPECT_LT(hitch_gap(), 0.05f);
  auto& right = f.get<DrivingButton>("Right");
  right.pressed = true;
  right.input = 1;
  f.advance(2.5);
  EXPECT_LT(hitch_gap(), 0.05f);
  // The trailer swings about its hitch: it points less far round than the bus.
  float bus_heading = std::atan2(bus.forward().x, bus.forward().z);
  float trailer_heading = std::atan2(trailer.forward().x, trailer.forward().z);
  EXPECT_GT(bus_heading, 0.5f);
  EXPECT_GT(trailer_heading, 0.1f);
  EXPECT_LT(trailer_heading, bus_heading);
}

TEST(VehicleDrive, TheWheelsTurnWithTheDistanceRolledAndTheFrontOnesWithTheSteering) {
  SceneFixture f;
  // Two wheel objects on the tractor, found by their names, lying on their sides as cylinders do (turned 90
  // degrees about z); nothing gives their size, so they have the physics wheels' radius.
  f.load(R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"class": "Collider", "size": [400, 1, 400]}]},
    {"name": "Tractor", "position": [0, 0.02, 0], "components": [
      {"class": "RigidBody", "mass": 1500},
      {"class": "Collider", "center": [0, 0.75, 0], "size": [2, 1.5, 4], "friction": 0},
      {"class": "VehicleController", "wheel_radius": 0.6}], "children": [
      {"name": "Wheels", "children": [
        {"name": "WheelFront", "position": [1, 0.6, 1.5], "rotation": [0, 0, 90]},
        {"name": "WheelRear", "position": [1, 0.6, -1.5], "rotation": [0, 0, 90]}]}]},
    {"name": "Controls", "children": [
      {"name": "Race", "components": [{"class": "DrivingButton", "kind": "Accelerate"}]},
      {"name": "Right", "components": [{"class": "DrivingButton", "kind": "Right"}]}]}]})");
  const Quat rest = Quat::euler(0, 0, 90);
  // The turn a wheel has made since the start, about its axle, in degrees, and where its axle points.
  auto roll_of = [&](const char* wheel) {
    Vec3 top = (f.at(std::string("Tractor/Wheels/Wheel") + wheel).transform().local_rotation() * rest.inverse())
                   .rotate({0, 1, 0});
    return std::atan2(top.z, top.y) * kRadToDeg;
  };
  auto axle_of = [&](const char* wheel) {
    return (f.at(std::string("Tractor/Wheels/Wheel") + wheel).transform().local_rotation() * rest.inverse())
        .rotate({1, 0, 0});
  };

  hold(f, "Race");
  f.advance(0.5);
  hold(f, "Race", false);
  f.get<VehicleController>("Tractor").set_player_control(false);  // brakes to a stop
  f.advance(2.0);
  ASSERT_NEAR(f.get<VehicleController>("Tractor").speed(), 0.0f, 0.01f);
  const float distance = where(f).z;
  ASSERT_GT(distance, 0.5f);
  // Each wheel has turned by the distance its physics wheel rolled, which is the body's within the tyres' slip.
  const float expected = std::remainder(distance / 0.6f * kRadToDeg, 360.0f);
  EXPECT_NEAR(std::remainder(roll_of("Rear") - expected, 360.0f), 0.0f, 10.0f);
  // Each wheel rolls over its own bit of ground: as the body pitches under the engine the axles part by a hair.
  EXPECT_NEAR(roll_of("Front"), roll_of("Rear"), 0.5f);
  // Each wheel object shows its own physics wheel: the rear one at x = 1 is the rear right wheel, the front the
  // front right.
  const RigidBody& body = f.get<RigidBody>("Tractor");
  EXPECT_NEAR(std::remainder(roll_of("Rear") - body.wheel(3).rotation * kRadToDeg, 360.0f), 0.0f, 0.01f);
  EXPECT_NEAR(std::remainder(roll_of("Front") - body.wheel(1).rotation * kRadToDeg, 360.0f), 0.0f, 0.01f);
  EXPECT_NEAR(axle_of("Front").z, 0.0f, 1e-3f) << "straight ahead";

  f.get<VehicleController>("Tractor").set_player_control(true);
  hold(f, "Right");
  f.advance(0.5);
  const float steer = std::atan2(-axle_of("Front").z, axle_of("Front").x) * kRadToDeg;
  EXPECT_NEAR(steer, f.get<VehicleController>("Tractor").steering() * 35.0f, 0.5f);
  EXPECT_GT(steer, 10.0f) << "turned right";
  EXPECT_NEAR(axle_of("Rear").z, 0.0f, 1e-3f) << "the rear wheels do not steer";
}

}  // namespace
}  // namespace furrow::testing

namespace furrow {
namespace {

// A target that the test moves by hand, and a follow camera behind it.
constexpr const char* kCameraYard = R"({"objects": [
  {"name": "Target", "position": [0, 0, 0]},
  {"name": "Cam", "components": [{"class": "FollowCamera", "target": "Target"}]}]})";

// Degrees between where the camera looks and the flat direction `d`.
float degrees_off(const Transform& cam, Vec3 d) {
  Vec3 f = cam.forward();
  f.y = 0, d.y = 0;
  return std::acos(std::clamp(dot(f.normalized(), d.normalized()), -1.0f, 1.0f)) * kRadToDeg;
}

TEST(FollowCameraLook, ASharpTurnSwingsTheCameraRoundInsteadOfCuttingAcross) {
  testing::SceneFixture f;
  f.load(kCameraYard);
  f.step(60);
  Transform& target = f.at("Target").transform();
  Transform& cam = f.at("Cam").transform();
  target.set_rotation(Quat::euler(0, 90, 0));  // the target turns to face +x at once
  // Swinging round, the camera keeps its distance; cutting straight across to its new place it would pass close.
  float nearest = 1e9f;
  for (int i = 0; i < 180; ++i) {
    f.step();
    Vec3 d = cam.position() - target.position();
    nearest = std::min(nearest, std::sqrt(d.x * d.x + d.z * d.z));
  }
  EXPECT_GT(nearest, 7.8f);
  Vec3 behind = cam.position() - target.position();
  EXPECT_LT(dot(behind, Vec3{1, 0, 0}), -8.5f) << "three seconds later it stands behind the new heading";
  EXPECT_LT(std::fabs(behind.z), 1.0f);
}

TEST(FollowCameraLook, InASteadyTurnTheCameraLooksIntoTheTurn) {
  testing::SceneFixture f;
  f.load(kCameraYard);
  f.step(60);
  Transform& target = f.at("Target").transform();
  Transform& cam = f.at("Cam").transform();
  // Round a circle to the right (clockwise seen from above) at 6 m/s.
  for (int i = 0; i < 120; ++i) {
    float a = static_cast<float>(i) / 60.0f * 0.6f;
    target.set_position({20 * (1 - std::cos(a)), 0, 20 * std::sin(a)});
    target.set_rotation(Quat::euler(0, a * kRadToDeg, 0));
    f.step();
  }
  Vec3 to_target = target.position() - cam.position();
  Vec3 right = Vec3{to_target.z, 0, -to_target.x};  // the right of the line from the camera to the target
  EXPECT_GT(dot(cam.forward(), right.normalized()), 0.05f) << "it looks to the right of the target";
  EXPECT_GT(degrees_off(cam, to_target), 3.0f);
}

TEST(FollowCameraLook, TowingSomethingPullsTheCameraBackAndUp) {
  testing::SceneFixture f;
  f.load(kCameraYard);
  f.step(120);
  Transform& cam = f.at("Cam").transform();
  Vec3 alone = cam.position();
  SceneObject& implement = f.world().create_object("Implement", &f.at("Target"));
  implement.add_component<RigidBody>();
  f.step(300);
  Vec3 towing = cam.position();
  EXPECT_LT(towing.z, alone.z - 3.0f) << "further back";
  EXPECT_GT(towing.y, alone.y + 1.0f) << "and higher";
  implement.set_active(false);
  f.step(300);
  EXPECT_NEAR(cam.position().z, alone.z, 0.3f) << "and back again once the implement is gone";
}

}  // namespace
}  // namespace furrow
