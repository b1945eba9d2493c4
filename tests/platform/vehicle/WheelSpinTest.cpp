/*
 * Drives a model tractor through a loaded scene and compares wheel rotations taken at chosen
 * frames. The test runs as one sequence on the same vehicle: standing, accelerating, then steering
 * left with the accelerator released, so each stage starts from the motion the last one left. The
 * fixture supplies the content library that the scene's model path is looked up in.
 */
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "platform/render/Renderers.h"
#include "platform/scene/SceneLoader.h"

using furrow::testing::SceneFixture;

namespace furrow {
namespace {

struct WheelSpinTest : ::testing::Test {
  // The default library is set as a bare pointer to this member, so TearDown clears it before the
  // fixture is destroyed.
  ContentLibrary library{FURROW_CONTENT_SOURCE_DIR};
  void SetUp() override { set_default_content_library(&library); }
  void TearDown() override { set_default_content_library(nullptr); }
};

// The angle between two rotations, in degrees.
float degrees_between(Quat a, Quat b) {
  // q and -q are the same rotation, hence the absolute value; the cap at 1 keeps rounding from
  // making acos return NaN. A quarter turn gives d = 0.7071, acos 45 degrees, doubled to 90.
  float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return 2 * std::acos(std::min(1.0f, d)) * 180.0f / 3.14159265f;
}

TEST_F(WheelSpinTest, AModelTractorsWheelsTurnAsItDrivesAndItsFrontWheelsSteer) {
  SceneFixture f;
  f.load(R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"class": "Collider", "size": [400, 1, 400]}]},
    {"name": "Tractor", "position": [0, 1.02, 0], "components": [
      {"class": "RigidBody", "mass": 1500},
      {"class": "Collider", "size": [2.2, 1.8, 4.2], "center": [0, -0.1, 0], "friction": 0},
      {"class": "VehicleController"}, {"class": "WheelSpin"}],
     "children": [{"name": "Body", "components": [{"class": "MeshRenderer", "model": "models/tractor.glb"}]}]},
    {"name": "Go", "components": [{"class": "DrivingButton", "kind": "Accelerate"}]},
    {"name": "Left", "components": [{"class": "DrivingButton", "kind": "Left"}]}]})");
  f.step(2);
  SceneObject& rear = f.at("Tractor/Body/Tractor/WheelRL");
  SceneObject& front = f.at("Tractor/Body/Tractor/WheelFL");
  Quat rear_still = rear.transform().local_rotation();
  f.step(30);
  EXPECT_LT(degrees_between(rear.transform().local_rotation(), rear_still), 0.01f) << "standing, nothing turns";
  f.get<DrivingButton>("Go").pressed = true;
  f.step(60);
  Quat a = rear.transform().local_rotation();
  // One frame only: the measured angle folds back past 180 degrees, so a longer roll could read as
  // a small one.
  f.step(1);
  Quat b = rear.transform().local_rotation();
  EXPECT_GT(degrees_between(a, b), 1.0f) << "a rolling wheel turns between two frames";
  // A wheel turns by the distance over its radius: the small front wheel turns faster than the big rear one.
  Quat fa = front.transform().local_rotation();
  // b and fa were read at the same frame, so both wheels are measured over this same step.
  f.step(1);
  float rear_step = degrees_between(b, rear.transform().local_rotation());
  float front_step = degrees_between(fa, front.transform().local_rotation());
  EXPECT_GT(front_step, rear_step * 1.4f);
  // Steering left turns the front wheels about the upright, not the rear ones.
  f.get<DrivingButton>("Go").pressed = false;
  f.get<DrivingButton>("Left").pressed = true;
  f.step(30);
  // Rolling about x leaves the x axis in place, so a z part in the turned axle comes from
  // steering; 0.2 is about 11.5 degrees.
  Vec3 front_axle = front.transform().local_rotation().rotate({1, 0, 0});
  Vec3 rear_axle = rear.transform().local_rotation().rotate({1, 0, 0});
  EXPECT_GT(std::fabs(front_axle.z), 0.2f) << "the front axle points off the side";
  EXPECT_LT(std::fabs(rear_axle.z), 0.01f);
}

}  // namespace
}  // namespace furrow
