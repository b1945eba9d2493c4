// Path following: the figure walks only while its follower is enabled; a figure
// with a body walks through the physics step and meets volumes on its way.
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "TestBehaviours.h"
#include "platform/nav/PathFollower.h"

namespace furrow::testing {
namespace {

// Two scene objects without the brackets around them, to be spliced into a test's object list.
// They make a corner: 10 m along x, then 10 m along z.
constexpr const char* kPath = R"(
  {"name": "W1", "position": [10, 0, 0]},
  {"name": "W2", "position": [10, 0, 10]})";

TEST(PathFollowing, TheFigureWalksAtItsSpeedOnlyWhileEnabledAndStopsAtTheEnd) {
  SceneFixture f;
  f.load(std::string(R"({"objects": [)") + kPath + R"(,
    {"name": "Cow", "components": [{"class": "PathFollower", "waypoints": ["W1", "W2"], "speed": 2}]}]})");
  Transform& cow = f.at("Cow").transform();
  auto& path = f.get<PathFollower>("Cow");
  f.advance(1.0);
  // 1 s at speed 2 is 2 m; the tolerance allows for a frame more or less.
  EXPECT_NEAR(cow.position().x, 2.0f, 0.05f);
  EXPECT_NEAR(cow.euler().y, 90.0f, 0.01f);  // facing the way it walks
  path.set_enabled(false);
  Vec3 held = cow.position();
  f.advance(1.0);
  EXPECT_EQ(cow.position(), held);
  path.set_enabled(true);
  // 18 of the path's 20 m are left, which takes 9 s, so the walk ends with a second to spare.
  f.advance(10.0);
  EXPECT_TRUE(path.finished());
  // Compared exactly: the follower has to land on the last waypoint, not pass it or stop just
  // short.
  EXPECT_EQ(cow.position(), (Vec3{10, 0, 10}));
  // The second leg runs along +z, which is a heading of 0.
  EXPECT_NEAR(cow.euler().y, 0.0f, 0.01f);
}

TEST(PathFollowing, AFigureWithABodyMeetsVolumesOnItsWay) {
  SceneFixture f;
  f.load(std::string(R"({"objects": [)") + kPath + R"(,
    {"name": "Pen", "position": [5, 0, 0], "components": [{"class": "Collider", "is_trigger": true}]},
    {"name": "Cow", "tag": "a1", "components": [
      {"class": "RigidBody", "is_kinematic": true}, {"class": "Collider", "size": [0.5, 0.5, 0.5]},
      {"class": "PathFollower", "waypoints": ["W1"], "speed": 4}]}]})");
  auto& pen = f.at("Pen").add_component<ContactLog>();
  f.advance(1.25);  // at x = 5, inside the pen
  EXPECT_EQ(pen.events, std::vector<std::string>{"enter:Cow"});
  // 3 s at speed 4 would be 12 m, so the cow has left the pen and stopped at W1, 10 m out.
  f.advance(1.75);
  EXPECT_EQ(pen.events, (std::vector<std::string>{"enter:Cow", "exit:Cow"}));
  EXPECT_LT(distance(f.at("Cow").transform().position(), Vec3{10, 0, 0}), 1e-4f);
}

TEST(PathFollowing, ALoopedPathWhoseWaypointsCoincideDoesNotHang) {
  SceneFixture f;
  f.load(R"({"objects": [
    {"name": "Spot", "position": [3, 0, 0]},
    {"name": "Dog", "components": [{"class": "PathFollower", "waypoints": ["Spot", "Spot"], "loop": true, "speed": 100}]}]})");
  // At speed 100 the dog covers the 3 m in 0.03 s and then has distance to spare in every frame.
  // Walking between two waypoints at one spot uses none of it up, so a follower that looped until
  // it was spent would not return from this call.
  f.advance(0.5);
  EXPECT_EQ(f.at("Dog").transform().position(), (Vec3{3, 0, 0}));
}

}  // namespace
}  // namespace furrow::testing
