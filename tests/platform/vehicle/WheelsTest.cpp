// The wheels a player sees: a vehicle model's wheel nodes roll with the distance driven and the front ones
// steer with the controller; a towed trailer's wheels roll as it is pulled along.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "SceneFixture.h"
#include "platform/scene/SceneLoader.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow::testing {
namespace {

class Wheels : public ::testing::Test {
 protected:
  ContentLibrary library{FURROW_CONTENT_SOURCE_DIR};
  void SetUp() override { set_default_content_library(&library); }
  void TearDown() override { set_default_content_library(nullptr); }
};

// The turn of a wheel about its axle (its parent's x) since `rest`, in degrees, unwrapped frame by frame.
class RollMeter {
 public:
  explicit RollMeter(const SceneObject& wheel) : wheel_(wheel), rest_(wheel.transform().local_rotation()) {}
  // Call once a frame; the wheel turns less than half a turn between calls.
  float update() {
    const Vec3 top = (wheel_.transform().local_rotation() * rest_.inverse()).rotate({0, 1, 0});
    const float angle = std::atan2(top.z, top.y) * kRadToDeg;
    total_ += std::remainder(angle - last_, 360.0f);
    last_ = angle;
    return total_;
  }

 private:
  const SceneObject& wheel_;
  Quat rest_;
  float last_ = 0, total_ = 0;
};

// The wheel's steering about its parent's upright since `rest`, degrees to the right.
float steer_of(const SceneObject& wheel, Quat rest) {
  const Vec3 axle = (wheel.transform().local_rotation() * rest.inverse()).rotate({1, 0, 0});
  return std::atan2(-axle.z, axle.x) * kRadToDeg;
}

struct ModelCase {
  const char* name;
  const char* vehicle;  // the object with the controller, its model below it
  const char* front;    // wheel node paths
  const char* rear;
  float front_radius, rear_radius;  // of the model's tyres
};

class ModelWheels : public Wheels, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(ModelWheels, TheModelsWheelNodesRollWithTheDistanceDrivenAndTheFrontOnesSteer) {
  const ModelCase& c = GetParam();
  SceneFixture f;
  f.load(R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"class": "Collider", "size": [400, 1, 400]}]},
    {"name": "Tractor", "position": [0, 1.02, 0], "components": [
      {"class": "RigidBody", "mass": 1500},
      {"class": "Collider", "size": [2.2, 1.8, 4.2], "center": [0, -0.1, 0], "friction": 0},
      {"class": "VehicleController", "wheel_radius": 0.6}],
     "children": [{"name": "Body", "components": [{"class": "MeshRenderer", "model": "models/tractor.glb"}]}]},
    {"name": "Bus", "position": [30, 0.1, 0], "components": [
      {"class": "RigidBody", "mass": 9000},
      {"class": "Collider", "size": [2.5, 3, 11], "center": [0, 1.6, 0], "friction": 0},
      {"class": "VehicleController", "motor_force": 60000, "brake_force": 90000, "wheelbase": 6.5, "track": 2.4,
       "max_steer_angle": 30},
      {"class": "MeshRenderer", "model": "models/bus.glb"}]},
    {"name": "MilkTruck", "position": [-30, 0.1, 0], "components": [
      {"class": "RigidBody", "mass": 2500},
      {"class": "Collider", "size": [2.4, 2.4, 6.0], "center": [0, 1.5, 0], "friction": 0},
      {"class": "VehicleController", "track": 2.0, "wheelbase": 4.9},
      {"class": "MeshRenderer", "model": "models/milk_truck.glb"}]},
    {"name": "Go", "components": [{"class": "DrivingButton", "kind": "Accelerate"}]},
    {"name": "Right", "components": [{"class": "DrivingButton", "kind": "Right"}]}]})");
  SceneObject& vehicle = f.at(c.vehicle);
  SceneObject& front = f.at(c.front);
  SceneObject& rear = f.at(c.rear);
  const Quat front_rest = front.transform().local_rotation(), rear_rest = rear.transform().local_rotation();
  RollMeter front_roll(front), rear_roll(rear);
  f.step(30);
  EXPECT_NEAR(rear_roll.update(), 0.0f, 0.01f) << "standing, nothing turns";

  const float start = vehicle.transform().position().z;
  f.get<DrivingButton>("Go").pressed = true;
  float rolled_front = 0, rolled_rear = 0;
  for (int i = 0; i < 120; ++i) {
    f.step();
    rolled_front = front_roll.update();
    rolled_rear = rear_roll.update();
  }
  const float driven = vehicle.transform().position().z - start;
  ASSERT_GT(driven, 3.0f);
  // A wheel turns by the distance over its own radius (within what a physics step of travel and the tyres'
  // slip allow), so the small front wheels of the tractor turn faster than its big rear ones.
  EXPECT_NEAR(rolled_rear, driven / c.rear_radius * kRadToDeg, 0.05f * driven / c.rear_radius * kRadToDeg);
  EXPECT_NEAR(rolled_front, driven / c.front_radius * kRadToDeg, 0.05f * driven / c.front_radius * kRadToDeg);
  EXPECT_NEAR(steer_of(front, front_rest), 0.0f, 0.01f) << "straight ahead";

  f.get<DrivingButton>("Go").pressed = false;
  f.get<DrivingButton>("Right").pressed = true;
  f.step(30);
  const auto& controller = vehicle.get_component<VehicleController>();
  ASSERT_GT(controller->steering(), 0.2f);
  EXPECT_NEAR(steer_of(front, front_rest), controller->steering() * controller->max_steer_angle, 0.1f);
  EXPECT_NEAR(steer_of(rear, rear_rest), 0.0f, 0.01f) << "the rear wheels do not steer";
}

INSTANTIATE_TEST_SUITE_P(Models, ModelWheels,
                         ::testing::Values(ModelCase{"Tractor", "Tractor", "Tractor/Body/Tractor/WheelFL",
                                                     "Tractor/Body/Tractor/WheelRR", 0.5f, 0.85f},
                                           ModelCase{"Bus", "Bus", "Bus/Bus/WheelFR", "Bus/Bus/WheelRL", 0.5f, 0.5f},
                                           ModelCase{"MilkTruck", "MilkTruck", "MilkTruck/MilkTruck/WheelFL",
                                                     "MilkTruck/MilkTruck/WheelRR", 0.5f, 0.5f}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A trailer hitched behind a tractor, riding as its child with a body of its own: its wheels are its own (the
// tractor's controller leaves them alone) and roll as it is towed, by the distance it travels.
TEST_F(Wheels, ATowedTrailersWheelsRollAsItIsPulledAlong) {
  SceneFixture f;
  f.load(R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"class": "Collider", "size": [400, 1, 400]}]},
    {"name": "Tractor", "position": [0, 0.02, 0], "components": [
      {"class": "RigidBody", "mass": 1500},
      {"class": "Collider", "center": [0, 0.75, 0], "size": [2, 1.5, 4], "friction": 0},
      {"class": "VehicleController"}],
     "children": [{"name": "Trailer", "position": [0, 0.3, -2.3], "components": [
       {"class": "RigidBody", "mass": 800},
       {"class": "Collider", "center": [0, 0.3, -3], "size": [2.2, 0.8, 4], "anisotropic_friction": [1, 1, 0.02]},
       {"class": "ConfigurableJoint", "connected_body": "Tractor", "angular_y_motion": "Free"},
       {"class": "TrailerWheels"}],
      "children": [{"name": "Look", "position": [0, 0.23, -3], "components": [
        {"class": "MeshRenderer", "model": "models/trailer.glb"}]}]}]},
    {"name": "Go", "components": [{"class": "DrivingButton", "kind": "Accelerate"}]}]})");
  SceneObject& wheel = f.at("Tractor/Trailer/Look/Trailer/WheelL");
  f.step(60);  // the trailer settles on its hitch
  RollMeter roll(wheel);
  const Vec3 start = f.at("Tractor/Trailer").transform().position();
  f.get<DrivingButton>("Go").pressed = true;
  float rolled = 0;
  for (int i = 0; i < 120; ++i) {
    f.step();
    rolled = roll.update();
  }
  const float towed = (f.at("Tractor/Trailer").transform().position() - start).length();
  ASSERT_GT(towed, 3.0f);
  // Forwards, by the distance over the model's 0.55 m tyre.
  EXPECT_NEAR(rolled, towed / 0.55f * kRadToDeg, 0.05f * towed / 0.55f * kRadToDeg);
  // They are the trailer's alone: with its wheel turner off they stand still however the tractor's roll.
  f.get<TrailerWheels>("Tractor/Trailer").set_enabled(false);
  f.step(30);
  EXPECT_NEAR(roll.update(), rolled, 0.01f);
}

}  // namespace
}  // namespace furrow::testing
