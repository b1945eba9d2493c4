// Bodies drawn between physics steps: 50 steps a second under 60 frames, so that what the player sees (and the
// follow camera watches) moves evenly while game logic reads the stepped poses; a teleport is drawn at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "platform/render/Particles.h"

namespace furrow::testing {
namespace {

constexpr const char* kCourse = R"({"objects": [
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"class": "Collider", "size": [600, 1, 600]}]},
  {"name": "Sled", "position": [0, 3, 0],
   "components": [{"class": "RigidBody", "mass": 10, "use_gravity": false, "angular_drag": 0}, {"class": "Collider"}]},
  {"name": "Tractor", "position": [20, 0.02, 0], "components": [
    {"class": "RigidBody", "mass": 1500},
    {"class": "Collider", "center": [0, 0.75, 0], "size": [2, 1.5, 4], "friction": 0},
    {"class": "VehicleController", "max_speed": 8}], "children": [
    {"name": "WheelRR", "position": [1, 0.5, -1.3]}]},
  {"name": "Go", "components": [{"class": "DrivingButton", "kind": "Accelerate"}]},
  {"name": "Cam", "components": [
    {"class": "FollowCamera", "target": "Sled", "smoothing": 0, "turn_smoothing": 0}]}]})";

struct Track {
  std::vector<float> drawn, stepped, camera;  // distance along the way, frame by frame
};

// Records `frames` frames of the object at `path`, measured along `along`.
Track record(SceneFixture& f, const char* path, Vec3 along, int frames) {
  Track t;
  const Transform& o = f.at(path).transform();
  const Transform& cam = f.at("Cam").transform();
  for (int i = 0; i < frames; ++i) {
    f.step();
    t.drawn.push_back(dot(o.drawn_position(), along));
    t.stepped.push_back(dot(o.position(), along));
    t.camera.push_back(dot(cam.position(), along));
  }
  return t;
}

// The frame-to-frame advances of a record, smallest and largest.
std::pair<float, float> advance_range(const std::vector<float>& v) {
  float lo = 1e9f, hi = -1e9f;
  for (std::size_t i = 1; i < v.size(); ++i) {
    lo = std::min(lo, v[i] - v[i - 1]);
    hi = std::max(hi, v[i] - v[i - 1]);
  }
  return {lo, hi};
}

TEST(DrawnPose, ABodyAtASteadySpeedIsDrawnAdvancingEvenlyFrameByFrameWhileItsSteppedPoseJumps) {
  SceneFixture f;
  f.load(kCourse);
  f.get<RigidBody>("Sled").set_velocity({0, 0, 20});
  f.step(3);
  const Track t = record(f, "Sled", {0, 0, 1}, 30);
  const float per_frame = 20.0f / 60.0f;
  auto [drawn_lo, drawn_hi] = advance_range(t.drawn);
  EXPECT_NEAR(drawn_lo, per_frame, 1e-3f);
  EXPECT_NEAR(drawn_hi, per_frame, 1e-3f);
  // Game logic sees steps: one frame in six moves nothing, the others a whole step's 0.4 m.
  auto [stepped_lo, stepped_hi] = advance_range(t.stepped);
  EXPECT_NEAR(stepped_lo, 0.0f, 1e-4f);
  EXPECT_NEAR(stepped_hi, 0.4f, 1e-3f);
  // The drawn pose trails the stepped one by less than a step.
  for (std::size_t i = 0; i < t.drawn.size(); ++i) {
    EXPECT_LE(t.drawn[i], t.stepped[i] + 1e-4f) << "frame " << i;
    EXPECT_GT(t.drawn[i], t.stepped[i] - 0.4f - 1e-4f) << "frame " << i;
  }
  // The follow camera watches the drawn pose, so it moves as evenly.
  auto [cam_lo, cam_hi] = advance_range(t.camera);
  EXPECT_NEAR(cam_lo, per_frame, 1e-3f);
  EXPECT_NEAR(cam_hi, per_frame, 1e-3f);
}

TEST(DrawnPose, ABodyTurningAtASteadyRateIsDrawnTurningEvenly) {
  SceneFixture f;
  f.load(kCourse);
  auto& sled = f.get<RigidBody>("Sled");
  sled.set_angular_velocity({0, 1.2f, 0});  // radians per second about the upright
  f.step(3);
  std::vector<float> drawn, stepped;
  float unwrap_drawn = 0, unwrap_stepped = 0;
  Quat last_drawn = f.at("Sled").transform().drawn_rotation(), last_stepped = f.at("Sled").transform().rotation();
  for (int i = 0; i < 30; ++i) {
    f.step();
    const Quat d = f.at("Sled").transform().drawn_rotation(), s = f.at("Sled").transform().rotation();
    unwrap_drawn += angle_between(last_drawn, d);
    unwrap_stepped += angle_between(last_stepped, s);
    drawn.push_back(unwrap_drawn);
    stepped.push_back(unwrap_stepped);
    last_drawn = d, last_stepped = s;
  }
  const float per_frame = 1.2f * kRadToDeg / 60.0f;
  auto [lo, hi] = advance_range(drawn);
  EXPECT_NEAR(lo, per_frame, 0.02f);
  EXPECT_NEAR(hi, per_frame, 0.02f);
  EXPECT_NEAR(advance_range(stepped).first, 0.0f, 1e-3f) << "a frame without a step turns nothing";
}

// The vehicle and its wheel: the body's drawn pose and the wheel's turn both advance evenly.
TEST(DrawnPose, AVehicleDrivingAtItsTopSpeedIsDrawnAdvancingEvenlyAndItsWheelsTurnEvenly) {
  SceneFixture f;
  f.load(kCourse);
  f.get<DrivingButton>("Go").pressed = true;
  f.advance(6.0);
  ASSERT_GT(f.get<VehicleController>("Tractor").speed(), 7.5f);
  const Transform& wheel = f.at("Tractor/WheelRR").transform();
  std::vector<float> turned;  // degrees, unwrapped
  float total = 0;
  Quat last = wheel.local_rotation();
  Track t;
  const Transform& body = f.at("Tractor").transform();
  for (int i = 0; i < 30; ++i) {
    f.step();
    t.drawn.push_back(body.drawn_position().z);
    t.stepped.push_back(body.position().z);
    total += angle_between(last, wheel.local_rotation());
    last = wheel.local_rotation();
    turned.push_back(total);
  }
  const float per_frame = f.get<VehicleController>("Tractor").speed() / 60.0f;
  auto [lo, hi] = advance_range(t.drawn);
  EXPECT_NEAR(lo, per_frame, 0.03f * per_frame);
  EXPECT_NEAR(hi, per_frame, 0.03f * per_frame);
  EXPECT_LT(advance_range(t.stepped).first, 1e-4f) << "some frames have no step";
  // The wheel (0.5 m, the physics wheels' radius) turns the distance over its radius each frame.
  const float degrees = per_frame / 0.5f * kRadToDeg;
  auto [turn_lo, turn_hi] = advance_range(turned);
  EXPECT_NEAR(turn_lo, degrees, 0.05f * degrees);
  EXPECT_NEAR(turn_hi, degrees, 0.05f * degrees);
}

// Dust behind a moving body is emitted where the body is drawn: at a steady speed it keeps coming every frame,
// the frames between physics steps included.
TEST(DrawnPose, DustBehindABodyAtASteadySpeedIsEmittedEveryFrame) {
  SceneFixture f;
  f.load(kCourse);
  SceneObject& dust = f.world().create_object("Dust", &f.at("Sled"));
  auto& emitter = dust.add_component<ParticleEmitter>();
  emitter.rate = 60;  // one a frame while emitting
  emitter.life = 10;
  emitter.min_speed = 1.5f;
  f.get<RigidBody>("Sled").set_velocity({0, 0, 20});
  f.step(3);
  emitter.simulate(kHeadlessFrameTime);  // the renderer simulates once a frame as it draws
  const int before = emitter.live_count();
  for (int i = 0; i < 30; ++i) {
    f.step();
    emitter.simulate(kHeadlessFrameTime);
  }
  EXPECT_NEAR(emitter.live_count() - before, 30, 1);
}

// Game code teleports the moving body 50 m on, at each of the six places a frame can fall against the steps:
// it is drawn there at once, and never anywhere between the old place and the new.
TEST(DrawnPose, ATeleportedBodyIsDrawnAtItsNewPoseAndNeverBetween) {
  for (int phase = 0; phase < 6; ++phase) {
    SceneFixture f;
    f.load(kCourse);
    f.get<RigidBody>("Sled").set_velocity({0, 0, 20});
    f.step(3 + phase);
    Transform& sled = f.at("Sled").transform();
    const float to = sled.position().z + 50.0f;
    sled.set_position({0, 3, to});
    // Drawn before the next frame (a screenshot between frames): where game code put it.
    EXPECT_NEAR(sled.drawn_position().z, to, 1e-4f) << "phase " << phase;
    for (int i = 1; i <= 4; ++i) {
      f.step();
      const float z = sled.drawn_position().z;
      EXPECT_GE(z, to - 1e-4f) << "phase " << phase << ", frame " << i << ": drawn back towards the old pose";
      EXPECT_LE(z, to + 20.0f * i / 60.0f + 0.01f) << "phase " << phase << ", frame " << i;
    }
  }
}

}  // namespace
}  // namespace furrow::testing
