/*
 * Runs small JSON scenes one frame at a time and checks how axes and keys end up in transforms,
 * animator values and driving buttons. The Walker fixture attaches its Input to the scene's world
 * on construction, so a test loads a scene, sets input, steps and then reads the result. Keys
 * extends it with a scene of four buttons driven from the arrow keys. Input set without a step in
 * between belongs to the same frame, so the placement of each step matters.
 */
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "gameplay/Human_Controller.h"
#include "gameplay/movetoward.h"
#include "platform/anim/Animator.h"
#include "platform/input/Input.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow::testing {
namespace {

constexpr float kStep = 0.02f;  // one physics step per frame

struct Walker : ::testing::Test {
  Input input;  // outlives the world
  SceneFixture f;
  Walker() { input.attach(f.world()); }

  // Gravity is off so that falling adds nothing to the measured distance. With kStep, a moveSpeed
  // of 2 gives 0.04 units a frame.
  void load_farmer() {
    f.load(R"({"objects": [{"name": "Farmer", "rotation": [0, 90, 0], "components": [
      {"class": "RigidBody", "use_gravity": false}, {"class": "Animator"},
      {"class": "Human_Controller", "moveSpeed": 2, "turnSpeed": 90}]}]})");
  }
  SceneObject& farmer() { return f.at("Farmer"); }
  Animator& anim() { return f.get<Animator>("Farmer"); }
};

TEST_F(Walker, TheJoystickWalksRunsAndTurnsTheFarmerThroughItsBody) {
  struct Case {
    const char* what;
    float vertical, horizontal, run;
    bool key_a, key_d;
    float distance;  // along the forward direction it had
    float turn;      // degrees
    // The value expected in the animator: 0 standing or only turning, 1 forwards, 2 backwards, 3
    // running.
    float velocity_x;
    // The controller's field after the step. It keeps the loaded -1 unless the farmer walks
    // forwards or runs: a vertical of 0.3 gives 0.3, while 0.8, 1 and running give 0.5.
    float axis;
  };
  const std::vector<Case> cases = {
      {"no input", 0, 0, 0, false, false, 0, 0, 0, -1},
      {"backwards", -1, 0, 0, false, false, -2 * kStep, 0, 2, -1},
      {"forwards at a fixed speed", 0.8f, 0, 0, false, false, 2 * kStep, 0, 1, 0.5f},
      {"slow forwards", 0.3f, 0, 0, false, false, 2 * kStep, 0, 1, 0.3f},
      {"running", 0, 0, 1, false, false, 15 * kStep, 0, 3, 0.5f},
      {"turning left", 0, -1, 0, false, false, 0, -90 * kStep, 0, -1},
      {"turning right", 0, 0.4f, 0, false, false, 0, 90 * kStep, 0, -1},
      {"key A", 0, 0, 0, true, false, 0, -90 * kStep, 0, -1},
      {"key D", 0, 0, 0, false, true, 0, 90 * kStep, 0, -1},
      {"walking while turning", 1, 1, 0, false, false, 2 * kStep, 90 * kStep, 1, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh input and world for each case, so held keys and earlier movement can't leak into the
    // next one.
    Input in;  // outlives the world
    SceneFixture g;
    in.attach(g.world());
    g.load(R"({"objects": [{"name": "Farmer", "rotation": [0, 90, 0], "components": [
      {"class": "RigidBody", "use_gravity": false}, {"class": "Animator"},
      {"class": "Human_Controller", "moveSpeed": 2, "turnSpeed": 90, "axis": -1}]}]})");
    Animator& a = g.get<Animator>("Farmer");
    // Starting from 9, which no case expects, proves that the controller writes both values even
    // when the result is 0.
    a.set_float("velocity x", 9);
    a.set_float("velocity y", 9);
    in.set_axis("Vertical", c.vertical);
    in.set_axis("Horizontal", c.horizontal);
    in.set_axis("run", c.run);
    if (c.key_a) in.press(Key::A);
    if (c.key_d) in.press(Key::D);
    Transform& t = g.at("Farmer").transform();
    Vec3 start = t.position();
    // Taken before the step because a turn in the same frame changes it. In the walking while
    // turning case the movement must follow the old direction, not the one turned by 1.8 degrees.
    Vec3 forward = t.forward();
    g.world().step_frame(kStep);
    Vec3 moved = t.position() - start;
    EXPECT_NEAR(dot(moved, forward), c.distance, 1e-5f);
    // What is left after removing the forward part must be zero, so there is no sideways or
    // vertical drift.
    EXPECT_NEAR((moved - forward * dot(moved, forward)).length(), 0, 1e-5f);
    EXPECT_LT(angle_between(t.rotation(), Quat::euler(0, 90 + c.turn, 0)), 0.01f);
    EXPECT_FLOAT_EQ(a.get_float("velocity x"), c.velocity_x);
    EXPECT_FLOAT_EQ(a.get_float("velocity y"), 0);
    EXPECT_FLOAT_EQ(g.get<Human_Controller>("Farmer").axis, c.axis);
  }
}

TEST_F(Walker, RunningAndWalkingApplyInTheSameStep) {
  load_farmer();
  input.set_axis("Vertical", 1);
  input.set_axis("run", 1);
  Vec3 start = farmer().transform().position();
  f.world().step_frame(kStep);
  // Only a lower bound: running alone covers 0.3 units, whereas walking alone would cover 0.04 and
  // fail.
  EXPECT_GT(distance(farmer().transform().position(), start), 15 * kStep - 1e-5f);
  EXPECT_FLOAT_EQ(anim().get_float("velocity x"), 3);  // running is set last
}

TEST_F(Walker, ADisabledWalkerNoLongerMoves) {
  load_farmer();
  // One frame passes while the controller is still enabled, so disabling is tested on a component
  // that has already been through a frame.
  f.world().step_frame(kStep);
  f.get<Human_Controller>("Farmer").set_enabled(false);
  input.set_axis("Vertical", 1);
  Vec3 start = farmer().transform().position();
  f.world().step_frame(kStep);
  EXPECT_EQ(farmer().transform().position(), start);
}

// At speed 3, a frame of 0.5 seconds allows 1.5 units. Near is 1 away, so F2 stops exactly on it;
// Far is 10 away, so F3 only gets to z 1.5. Both have the target's full rotation after that single
// frame, even though F3 has not arrived.
TEST_F(Walker, AFollowerMovesAtItsSpeedArrivesWithoutOvershootAndTakesTheTargetsRotation) {
  EXPECT_EQ(movetoward::speed, 3.0f);
  f.load(R"({"objects": [
    {"name": "Near", "position": [1, 0, 0], "rotation": [0, 30, 0]},
    {"name": "Far", "position": [0, 0, 10], "rotation": [0, 200, 0]},
    {"name": "F2", "components": [{"class": "movetoward", "target": "Near"}]},
    {"name": "F3", "components": [{"class": "movetoward", "target": "Far"}]}]})");
  f.world().step_frame(0.5f);
  EXPECT_EQ(f.at("F2").transform().position(), Vec3(1, 0, 0));
  EXPECT_LT(angle_between(f.at("F2").transform().rotation(), Quat::euler(0, 30, 0)), 0.01f);
  Vec3 p = f.at("F3").transform().position();
  EXPECT_NEAR(p.z, 1.5f, 1e-5f);
  EXPECT_NEAR(p.x, 0, 1e-5f);
  EXPECT_LT(angle_between(f.at("F3").transform().rotation(), Quat::euler(0, 200, 0)), 0.01f);
}

struct Keys : Walker {
  void SetUp() override {
    f.load(R"({"objects": [
      {"name": "Race", "components": [{"class": "DrivingButton", "kind": "Accelerate"}]},
      {"name": "Brake", "components": [{"class": "DrivingButton", "kind": "Brake"}]},
      {"name": "Left", "components": [{"class": "DrivingButton", "kind": "Left"}]},
      {"name": "Right", "components": [{"class": "DrivingButton", "kind": "Right"}]},
      {"name": "Keys", "components": [{"class": "DummyUI", "race": "Race", "brake": "Brake", "left": "Left", "right": "Right"}]}]})");
  }
  DrivingButton& button(const std::string& n) { return f.get<DrivingButton>(n); }
  // Lists the pressed buttons in a fixed order, whatever order the keys went down in, each with
  // its input cut to a whole number. Right and then Up held gives "Race=1 Right=1", and no pressed
  // button gives an empty string.
  std::string pressed() {
    std::string s;
    for (const char* n : {"Race", "Brake", "Left", "Right"})
      if (button(n).pressed) s += std::string(s.empty() ? "" : " ") + n + "=" + std::to_string(int(button(n).input));
    return s;
  }
};

TEST_F(Keys, EachArrowKeyPressesAndReleasesItsButton) {
  const std::vector<std::pair<Key, std::string>> keys = {
      {Key::Left, "Left=1"}, {Key::Right, "Right=1"}, {Key::Up, "Race=1"}, {Key::Down, "Brake=1"}};
  for (const auto& [k, shown] : keys) {
    SCOPED_TRACE(key_name(k));
    input.press(k);
    f.step();
    EXPECT_EQ(pressed(), shown);
    input.release(k);
    f.step();
    EXPECT_EQ(pressed(), "");
  }
}

// The events are applied one after another, not just compared at the end of the frame. A brake
// pressed and released within one frame must leave nothing pressed, and an accelerator released
// and pressed again must end up pressed.
TEST_F(Keys, EveryArrowKeyEventOfAFrameCountsInOrder) {
  struct Case {
    const char* name;
    std::vector<KeyEvent> events;  // in one frame, with Right and Up held before
    const char* pressed;
  };
  const Case cases[] = {
      {"steering swapped as the accelerator is let go",
       {{Key::Left, true}, {Key::Right, false}, {Key::Up, false}},
       "Left=1"},
      {"every key let go", {{Key::Up, false}, {Key::Right, false}}, ""},
      {"the accelerator let go and pressed again", {{Key::Up, false}, {Key::Up, true}}, "Race=1 Right=1"},
      {"the brake tapped", {{Key::Down, true}, {Key::Down, false}}, "Race=1 Right=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one world, so each first lets go of every key and steps, then builds the
    // same Right and Up start.
    for (Key k : {Key::Left, Key::Right, Key::Up, Key::Down}) input.release(k);
    f.step();
    input.press(Key::Right);
    input.press(Key::Up);
    f.step();
    ASSERT_EQ(pressed(), "Race=1 Right=1");
    // No step between the events, so they all fall in a single frame.
    for (const KeyEvent& e : c.events) e.down ? input.press(e.key) : input.release(e.key);
    f.step();
    EXPECT_EQ(pressed(), c.pressed);
    f.step(3);
    EXPECT_EQ(pressed(), c.pressed);  // and it stays so with no more key events
  }
}

// Uses a bare SceneFixture because Walker would attach an Input. The key component must run for
// several frames without one, pressing nothing and logging no game message.
TEST(KeysWithoutInput, AWorldWithoutAKeyboardPressesNothing) {
  SceneFixture f;
  f.load(R"({"objects": [
    {"name": "Left", "components": [{"class": "DrivingButton", "kind": "Left"}]},
    {"name": "Keys", "components": [{"class": "DummyUI", "left": "Left"}]}]})");
  f.step(3);
  EXPECT_FALSE(f.get<DrivingButton>("Left").pressed);
  EXPECT_FALSE(f.log().contains_text("GAME:"));
}

}  // namespace
}  // namespace furrow::testing
