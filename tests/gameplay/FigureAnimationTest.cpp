// The figures' walk: whatever walks them (the joystick, the bus, a path), their legs
// and arms swing while they move, at a pace that follows their speed, and rest when
// they stand; a figure carrying something holds it out in front.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "BusRouteScene.h"
#include "SceneFixture.h"
#include "gameplay/passangerController.h"
#include "platform/anim/Animator.h"
#include "platform/input/Input.h"
#include "platform/nav/PathFollower.h"
#include "platform/scene/SceneLoader.h"

namespace furrow::testing {
namespace {

// The shipped models, for the figures' look.
struct ShippedModels {
  // Owned here while the loader's default is set to its address, so this object must outlive each
  // scene that uses the models. The tests declare it before their SceneFixture for that reason:
  // locals are destroyed in reverse order, the scene first.
  ContentLibrary library{FURROW_CONTENT_SOURCE_DIR};
  ShippedModels() { set_default_content_library(&library); }
  ~ShippedModels() { set_default_content_library(nullptr); }
  // A copy would own a second library, and its destructor would clear the default while the first
  // object still relies on it.
  ShippedModels(const ShippedModels&) = delete;
  ShippedModels& operator=(const ShippedModels&) = delete;
};

// A person model stands on the walker's object: its limbs are "<walker>/Figure/LegL"...
constexpr const char* kLook = R"({"class": "SkinnedMeshRenderer", "model": "models/person.glb"})";

// How far a limb hanging from its joint points forwards (+z of its parent), in degrees.
float swing_of(const SceneObject& limb) {
  // Turns the hanging direction by the joint's rotation and measures it in the y-z plane. An
  // unturned limb (0, -1, 0) gives 0, one pointing straight ahead (0, 0, 1) gives 90, and one
  // swung back gives a negative angle. A lean to the side does not count by itself.
  Vec3 down = limb.transform().local_rotation().rotate({0, -1, 0});
  return std::atan2(down.z, -down.y) * 180.0f / 3.14159265f;
}

// What was seen over a run of frames. The two maxima only grow and `against` only ever turns
// false, so a single bad frame is not forgotten.
struct Sample {
  float most_leg = 0;   // the largest swing of the left leg either way
  float most_arm = 0;   // the left arm's turn from where it hung at the start, degrees
  bool against = true;  // whenever the left leg swung well out, the right one swung the other way
};

// Steps the scene and reads the limbs after each frame. The arm is compared with its pose on
// entry, not with straight down, so if watching begins at one end of a swing the reading can reach
// the whole width of it.
Sample watch(SceneFixture& f, const std::string& walker, int frames) {
  SceneObject& leg_l = f.at(walker + "/Figure/LegL");
  SceneObject& leg_r = f.at(walker + "/Figure/LegR");
  SceneObject& arm = f.at(walker + "/Figure/ArmL");
  const Quat arm_start = arm.transform().local_rotation();
  Sample s;
  for (int i = 0; i < frames; ++i) {
    f.step();
    float l = swing_of(leg_l), r = swing_of(leg_r);
    s.most_leg = std::max(s.most_leg, std::fabs(l));
    s.most_arm = std::max(s.most_arm, angle_between(arm.transform().local_rotation(), arm_start));
    // Near the vertical the signs of the two angles say little, so only frames with the left leg
    // beyond 8 degrees are judged. 20 and -18 give a negative product and pass; 20 and 5 give 100
    // and clear the flag.
    if (std::fabs(l) > 8 && l * r > 0) s.against = false;
  }
  return s;
}

// One way of making a figure walk: `scene` holds the components that move it, and `walk` is the
// switch that belongs to those components.
struct WalkerKind {
  const char* name;
  const char* scene;                              // the walker is "Walker"
  std::function<void(SceneFixture&, bool)> walk;  // starts (true) or stops (false) its walking
};

// GoogleTest finds this overload by the argument's type and prints the name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const WalkerKind& kind, std::ostream* os) { *os << kind.name; }

// Builds the scene by joining text, so `components` must be one or more JSON objects separated by
// commas, without enclosing brackets; an empty string would leave a dangling comma. Bus and Far
// both stand 60 ahead along z, which at a speed of 2 is 30 s away, so no walker arrives while it
// is being watched.
std::string walker_scene(const std::string& components) {
  return R"({"objects": [{"name": "Bus", "tag": "Bus", "position": [0, 0, 60]},
    {"name": "Far", "position": [0, 0, 60]},
    {"name": "Walker", "components": [{"class": "Animator", "controller": "walk"}, )" +
         std::string(kLook) + ", " + components + "]}]}";
}

const std::vector<WalkerKind>& walker_kinds() {
  // Built on the first call and kept for the rest of the run, so the returned reference stays
  // valid.
  static const std::vector<WalkerKind> kinds = {
      {"FarmerOnTheJoystick",
       R"({"class": "RigidBody", "is_kinematic": true, "use_gravity": false},
          {"class": "Human_Controller", "moveSpeed": 2, "turnSpeed": 90})",
       [](SceneFixture& f, bool on) { f.input().set_axis("Vertical", on ? 1.0f : 0.0f); }},
      {"PassengerToTheBus",
       R"({"class": "RigidBody", "is_kinematic": true, "use_gravity": false},
          {"class": "passangerController", "p": "Far", "speed": 2})",
       [](SceneFixture&, bool on) { passangerController::MoveToward = on; }},
      {"PorterOnHisPath",
       R"({"class": "RigidBody", "is_kinematic": true, "use_gravity": false},
          {"class": "PathFollower", "waypoints": ["Far"], "speed": 2, "enabled": false})",
       [](SceneFixture& f, bool on) { f.get<PathFollower>("Walker").set_enabled(on); }},
  };
  return kinds;
}

class FigureWalk : public ::testing::TestWithParam<WalkerKind> {
 protected:
  // The passenger walks on a static flag that outlives its scene. Resetting before and after keeps
  // one test's walk from starting in the standing phase of another.
  FigureWalk() { BusRoute::reset_flags(); }
  ~FigureWalk() override { BusRoute::reset_flags(); }
};

TEST_P(FigureWalk, LimbsSwingWhileItWalksAndRestWhenItStands) {
  const WalkerKind& kind = GetParam();
  ShippedModels models;
  SceneFixture f;
  f.load(walker_scene(kind.scene));
  f.advance(0.5);  // a passenger finds the bus

  Sample standing = watch(f, "Walker", 120);
  EXPECT_LT(standing.most_leg, 0.5f) << "standing, the legs rest";
  EXPECT_LT(standing.most_arm, 4.0f) << "the arms only sway a little";
  EXPECT_GT(standing.most_arm, 0.2f) << "but they do: it breathes";

  kind.walk(f, true);
  // Lets the figure get into its stride, so that the start of the walk is not part of the sample.
  f.advance(0.5);
  Sample walking = watch(f, "Walker", 90);
  // Half a second and 90 frames make 2 s, or about 4 units at a speed of 2, so 1.5 leaves room for
  // a slow start.
  EXPECT_GT(f.at("Walker").transform().position().z, 1.5f) << "it walked";
  EXPECT_GT(walking.most_leg, 15.0f) << "walking, the legs swing";
  EXPECT_LT(walking.most_leg, 45.0f);
  EXPECT_GT(walking.most_arm, 10.0f) << "and the arms";
  EXPECT_TRUE(walking.against) << "one leg forward, the other back";

  kind.walk(f, false);
  // The legs are given a second to settle, since the swing need not end in the frame in which the
  // walking stops.
  f.advance(1);
  Sample stopped = watch(f, "Walker", 60);
  EXPECT_LT(stopped.most_leg, 1.0f) << "stopped, the legs come to rest";
}

// Runs the test once for each kind and uses its name as the suffix of the test's name. GoogleTest
// accepts only letters, digits and underscores there, and the names must differ.
INSTANTIATE_TEST_SUITE_P(Figures, FigureWalk, ::testing::ValuesIn(walker_kinds()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(FigureWalk, TheFarmerRunsWithWiderStridesThanHeWalks) {
  struct Case {
    const char* axis;
    float lowest, highest;  // the legs' widest swing, degrees
  };
  // The two ranges do not overlap, so a run that moved the legs like a walk would fail. Each axis
  // is set alone: the farmer runs without Vertical being touched.
  for (const Case& c : {Case{"Vertical", 20, 30}, Case{"run", 34, 45}}) {
    SCOPED_TRACE(c.axis);
    ShippedModels models;
    SceneFixture f;
    f.load(walker_scene(R"({"class": "RigidBody", "is_kinematic": true, "use_gravity": false},
        {"class": "Human_Controller", "moveSpeed": 2, "turnSpeed": 90})"));
    f.input().set_axis(c.axis, 1);
    f.advance(0.5);
    Sample s = watch(f, "Walker", 60);
    EXPECT_GT(s.most_leg, c.lowest);
    EXPECT_LT(s.most_leg, c.highest);
  }
}

TEST(FigureWalk, AFigureRidingOnAMovingCartStandsAsTheCartCarriesIt) {
  ShippedModels models;
  SceneFixture f;
  f.load(R"({"objects": [{"name": "Far", "position": [0, 0, 100]}, {"name": "Cart", "components": [
      {"class": "PathFollower", "waypoints": ["Far"], "speed": 3}],
    "children": [{"name": "Rider", "position": [0, 0.8, 0], "components": [
      {"class": "Animator", "controller": "walk"}, )" +
         std::string(kLook) + "]}]}]}");
  f.advance(1);
  Sample riding = watch(f, "Cart/Rider", 90);
  // At a speed of 3 the cart covers about 7.5 in these 2.5 s. The rider moves through the world
  // but not relative to the cart, and that must not be taken for walking.
  EXPECT_GT(f.at("Cart/Rider").transform().position().z, 4.0f) << "the cart carried it";
  EXPECT_LT(riding.most_leg, 0.5f) << "its legs rest";
}

TEST(FigureWalk, FourLeggedAnimalsStepOnPairsOfLegsWhileTheyWalkAndStandStillAfter) {
  struct Case {
    const char* what;
    const char* look;                  // the renderer that shows it
    const char* children;              // and its legs, when the renderer does not bring them
    std::string lead;                  // the leg the others are compared with
    std::vector<std::string> in_step;  // swinging with it
    std::vector<std::string> against;  // swinging the other way
  };
  // The horse's legs come with its model, whereas the calf has only a plain renderer and its two
  // leg pairs are ordinary children in front of and behind its middle. The same walk has to move
  // both.
  const std::vector<Case> cases = {
      {"a horse model, on diagonal pairs",
       R"({"class": "SkinnedMeshRenderer", "model": "models/horse.glb"})",
       "[]",
       "Horse/LegFL",
       {"Horse/LegBR"},
       {"Horse/LegFR", "Horse/LegBL"}},
      {"a calf of boxes, front pair against hind pair",
       R"({"class": "MeshRenderer"})",
       R"([{"name": "FrontLegs", "position": [0, 0.25, 0.45]}, {"name": "HindLegs", "position": [0, 0.25, -0.45]}])",
       "FrontLegs",
       {},
       {"HindLegs"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShippedModels models;
    SceneFixture f;
    f.load(std::string(R"({"objects": [{"name": "Stall", "position": [0, 0, 6]}, {"name": "Animal", "components": [
      {"class": "Animator", "controller": "walk"}, {"class": "RigidBody", "is_kinematic": true, "use_gravity": false},
      {"class": "PathFollower", "waypoints": ["Stall"], "speed": 2.4}, )") +
           c.look + "], \"children\": " + c.children + "}]}");
    auto leg = [&](const std::string& name) { return swing_of(f.at("Animal/" + name)); };
    f.advance(0.5);
    float most = 0;
    bool paired = true;
    for (int i = 0; i < 60; ++i) {
      f.step();
      float lead = leg(c.lead);
      most = std::max(most, std::fabs(lead));
      // Too close to the vertical to tell forwards from backwards; the frame still counted towards
      // the widest swing above.
      if (std::fabs(lead) < 8) continue;
      // Both comparisons are strict, so a leg that does not move at all gives a product of 0 and
      // fails in either group. Once false, `paired` stays false.
      for (const std::string& o : c.in_step) paired = paired && lead * leg(o) > 0;
      for (const std::string& o : c.against) paired = paired && lead * leg(o) < 0;
    }
    EXPECT_GT(most, 15.0f) << "walking, the legs swing";
    EXPECT_TRUE(paired);
    // The stall is 6 away, reached after 2.5 s at a speed of 2.4. The legs were watched up to 1.5
    // s, still walking; by 4.5 s the animal has stood for about 2 s.
    f.advance(3);  // at the stall
    float resting = 0;
    for (int i = 0; i < 30; ++i) {
      f.step();
      resting = std::max(resting, std::fabs(leg(c.lead)));
      for (const auto* group : {&c.in_step, &c.against})
        for (const std::string& o : *group) resting = std::max(resting, std::fabs(leg(o)));
    }
    EXPECT_LT(resting, 1.0f) << "standing, they rest";
  }
}

// Full strides (a left leg swinging from back to front) counted over some seconds.
int strides(SceneFixture& f, const std::string& walker, double seconds) {
  SceneObject& leg = f.at(walker + "/Figure/LegL");
  int count = 0;
  float last = swing_of(leg);
  for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
    f.step();
    float now = swing_of(leg);
    // Counts only the crossing from back to front, so a whole cycle gives one: -3 to 2 counts, 2
    // to -3 does not. A leg resting at 0 never counts, because the last angle must be below 0.
    if (last < 0 && now >= 0) ++count;
    last = now;
  }
  return count;
}

TEST(FigurePace, TheStrideKeepsPaceWithTheSpeedTheFigureWalksAt) {
  struct Case {
    float speed;
  };
  const std::vector<Case> cases = {{0.9f}, {1.8f}, {3.0f}};
  std::vector<int> counted;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    ShippedModels models;
    SceneFixture f;
    f.load(R"({"objects": [{"name": "Far", "position": [0, 0, 100]}, {"name": "Porter", "components": [
      {"class": "Animator", "controller": "walk"}, )" +
           std::string(kLook) + R"(, {"class": "RigidBody", "is_kinematic": true, "use_gravity": false},
      {"class": "PathFollower", "waypoints": ["Far"], "speed": )" +
           std::to_string(c.speed) + "}]}]}");
    f.advance(1);
    // The animator's own measure of the speed must be within 8 percent, for example 1.8 give or
    // take 0.144.
    EXPECT_NEAR(f.get<Animator>("Porter").pace(), c.speed, 0.08f * c.speed);
    // Even at a speed of 3 the porter covers only about 33 of the 100 units in 11 s, so he walks
    // for the whole count.
    counted.push_back(strides(f, "Porter", 10));
  }
  // With very few strides, one counted more or less at either end would upset the ratio below.
  // From 5 and 10 strides, a second count of 9 gives 1.8 and one of 11 gives 2.2, both within the
  // limits.
  EXPECT_GE(counted[0], 5);
  // Twice the speed, twice the strides (give or take one counted at either end).
  const float ratio = static_cast<float>(counted[1]) / static_cast<float>(counted[0]);
  EXPECT_GT(ratio, 1.6f) << counted[0] << " then " << counted[1];
  EXPECT_LT(ratio, 2.4f) << counted[0] << " then " << counted[1];
  // From 1.8 to 3.0 only a clear gain is asked for, more than three strides, and not one in
  // proportion to the speed.
  EXPECT_GT(counted[2], counted[1] + 3);
}

TEST(FigureCarry, AFigureHoldsWhatItCarriesOutInFrontAndSwingsItsArmsAgainWhenItIsGone) {
  ShippedModels models;
  SceneFixture f;
  f.load(R"({"objects": [{"name": "Far", "position": [0, 0, 100]}, {"name": "Porter", "components": [
      {"class": "Animator", "controller": "walk", "held": ["./Crate"]}, )" +
         std::string(kLook) + R"(, {"class": "RigidBody", "is_kinematic": true, "use_gravity": false},
      {"class": "PathFollower", "waypoints": ["Far"], "speed": 1.6}],
    "children": [{"name": "Crate", "position": [0, 1.0, 0.4]}]}]})");
  SceneObject& arm_l = f.at("Porter/Figure/ArmL");
  SceneObject& arm_r = f.at("Porter/Figure/ArmR");
  struct Case {
    bool carried;
    float lowest, highest;  // the arms' swing forwards over a few strides, degrees
  };
  // The crate goes and comes back, so the arms must leave the carrying pose and also return to it.
  for (const Case& c : {Case{true, 45, 65}, Case{false, -30, 30}, Case{true, 45, 65}}) {
    SCOPED_TRACE(c.carried ? "carrying" : "empty-handed");
    // Nothing but the crate's visibility changes between the cases; the crate remains a child of
    // the porter and stays listed as held.
    f.at("Porter/Crate").set_active(c.carried);
    // Time for the arms to pass from one pose to the other; angles on the way could fall outside
    // the range of the new case.
    f.advance(0.5);
    // Starts at the opposite ends of what swing_of can return, so the first reading replaces both.
    float lowest = 180, highest = -180;
    for (int i = 0; i < 90; ++i) {
      f.step();
      for (SceneObject* arm : {&arm_l, &arm_r}) {
        lowest = std::min(lowest, swing_of(*arm));
        highest = std::max(highest, swing_of(*arm));
      }
    }
    EXPECT_GT(lowest, c.lowest);
    EXPECT_LT(highest, c.highest);
    // Arms hanging still would also stay between -30 and 30, so the spread is checked too: a swing
    // from -12 to 12 gives 24 and passes.
    if (!c.carried) {
      EXPECT_GT(highest - lowest, 20.0f) << "swinging again";
    }
  }
}

}  // namespace
}  // namespace furrow::testing
