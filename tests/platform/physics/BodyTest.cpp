// Rigid bodies in the Bullet world: freezing, drag, the joint that hitches an
// implement, and what bad settings do.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "SceneFixture.h"
#include "TestBehaviours.h"

namespace furrow::testing {
namespace {

// Pushes its body with a force every physics step.
class Pusher : public Behaviour {
  FURROW_TEST_BEHAVIOUR(Pusher)
 public:
  Vec3 force{};

 protected:
  // The body is looked up at each step and used unchecked, so a Pusher must sit on an object that
  // has a RigidBody.
  void on_physics_step() override { object().get_component<RigidBody>()->add_force(force); }
};

// The ground is 1 m thick and centred at y = -0.5, which puts its top at y = 0. The crate starts
// in the air above it, so gravity has room to move it if a freeze fails.
constexpr const char* kCrateOnGround = R"({"objects": [
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"class": "Collider", "size": [40, 1, 40]}]},
  {"name": "Crate", "position": [0, 2, 0], "rotation": [0, 30, 0],
   "components": [{"class": "RigidBody", "mass": 5}, {"class": "Collider"}]}]})";

struct FreezeCase {
  const char* name;
  void (*freeze)(RigidBody&);
};

class Freezing : public ::testing::TestWithParam<FreezeCase> {};

TEST_P(Freezing, AFrozenBodyDoesNotMoveUnderGravityOrForceUntilUnfrozen) {
  SceneFixture f;
  f.load(kCrateOnGround);
  auto& rb = f.get<RigidBody>("Crate");
  f.at("Crate").add_component<Pusher>().force = {500, 0, 200};
  rb.set_velocity({3, 0, 0});
  // Frozen only after the force and the velocity are set, so the freeze has to stop a motion
  // already under way as well as resist a new one.
  GetParam().freeze(rb);
  f.advance(0.05);
  // The reference is read after a short run, not at the call: from here on the position must stay
  // exactly equal, with no tolerance for drift.
  Vec3 held = f.at("Crate").transform().position();
  f.advance(2.0);
  EXPECT_EQ(f.at("Crate").transform().position(), held);
  EXPECT_EQ(rb.velocity(), Vec3{});
  rb.unfreeze();
  f.advance(0.5);
  // The force outlasts the freeze: 500 N on 5 kg is 100 m/s², about 12 m along x in half a second
  // of free flight, so 1 m is an easy bar.
  EXPECT_GT(f.at("Crate").transform().position().x, held.x + 1.0f);
  EXPECT_LT(f.at("Crate").transform().position().y, held.y);
}

// The second case writes the field directly instead of calling a method, so the body has to notice
// the change by itself. The third leaves rotation free, which the checks on position and linear
// velocity do not look at.
INSTANTIATE_TEST_SUITE_P(Physics, Freezing,
                         ::testing::Values(FreezeCase{"Freeze", [](RigidBody& rb) { rb.freeze(); }},
                                           FreezeCase{"ConstraintsFieldSetByGameCode",
                                                      [](RigidBody& rb) { rb.constraints = Constraint::FreezeAll; }},
                                           FreezeCase{
                                               "PositionOnly",
                                               [](RigidBody& rb) { rb.set_constraints(Constraint::FreezePosition); }}),
                         [](const auto& p) { return std::string(p.param.name); });

struct DragCase {
  const char* name;
  float drag;
  float seconds;
  float min_speed, max_speed;  // of a body launched at 10 m/s without gravity
};

class Drag : public ::testing::TestWithParam<DragCase> {};

TEST_P(Drag, DragDecidesHowFastABodySlows) {
  const DragCase& c = GetParam();
  SceneFixture f;
  f.load(
      R"({"objects": [{"name": "Body", "components": [{"class": "RigidBody", "use_gravity": false}, {"class": "Collider"}]}]})");
  auto& rb = f.get<RigidBody>("Body");
  rb.set_drag(c.drag);
  rb.set_angular_drag(c.drag);
  rb.set_velocity({10, 0, 0});
  rb.set_angular_velocity({0, 10, 0});
  f.advance(c.seconds);
  // Linear and angular speed both start at 10 and get the same drag, so one pair of bounds serves
  // for both.
  EXPECT_GE(rb.velocity().x, c.min_speed);
  EXPECT_LE(rb.velocity().x, c.max_speed);
  EXPECT_GE(rb.angular_velocity().y, c.min_speed);
  EXPECT_LE(rb.angular_velocity().y, c.max_speed);
}

// The bounds fit a decay of 10 * e^(-drag * seconds): 0.03 over 1 s leaves 9.70, 1 over 1 s leaves
// 3.68, and 25 over 0.5 s leaves next to nothing. The lower bound of 0 in the last case also rules
// out a drag so strong that it throws the body backwards.
INSTANTIATE_TEST_SUITE_P(Physics, Drag,
                         ::testing::Values(DragCase{"NoneKeepsTheSpeed", 0.0f, 2.0f, 9.999f, 10.001f},
                                           DragCase{"DrivingDragBarelySlows", 0.03f, 1.0f, 9.6f, 9.8f},
                                           DragCase{"OneHalvesItInAboutASecond", 1.0f, 1.0f, 3.4f, 4.0f},
                                           DragCase{"StoppingDragStopsWithinHalfASecond", 25.0f, 0.5f, 0.0f, 0.01f}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(PhysicsBody, MoreDragSlowsABodyFaster) {
  SceneFixture f;
  f.load(R"({"objects": [
    {"name": "A", "components": [{"class": "RigidBody", "use_gravity": false, "drag": 0.2}]},
    {"name": "B", "position": [0, 5, 0], "components": [{"class": "RigidBody", "use_gravity": false, "drag": 2}]}]})");
  f.get<RigidBody>("A").set_velocity({0, 0, 10});
  f.get<RigidBody>("B").set_velocity({0, 0, 10});
  f.advance(1.0);
  float a = f.at("A").transform().position().z, b = f.at("B").transform().position().z;
  // With the same decay, A travels about 9.1 m and B about 4.3 m in the second, well over the 2 m
  // asked for.
  EXPECT_GT(a, b + 2.0f);
  EXPECT_GT(b, 1.0f);
}

// A tractor on the ground, driven straight at 4 m/s, and a plough 6 m behind it.
class Hitching : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each box's centre lies half its height above the pivot, so both objects start with their
    // undersides 1 cm over the ground. The tractor has no friction, which leaves its driven speed
    // undisturbed. The joint starts without a connected body.
    f.load(R"({"objects": [
      {"name": "Ground", "position": [0, -0.5, 0], "components": [{"class": "Collider", "size": [200, 1, 200]}]},
      {"name": "Tractor", "position": [0, 0.01, 0], "components": [
        {"class": "RigidBody", "mass": 1500}, {"class": "Collider", "center": [0, 0.75, 0], "size": [2, 1.5, 3], "friction": 0}]},
      {"name": "Plogh", "position": [0, 0.01, -6], "components": [
        {"class": "RigidBody", "mass": 150}, {"class": "Collider", "center": [0, 0.3, 0], "size": [2, 0.6, 1]},
        {"class": "ConfigurableJoint"}]}]})");
    f.at("Tractor").add_component<Driver>().velocity = {0, 0, 4};
  }
  Vec3 offset() { return f.at("Tractor").transform().to_local(f.at("Plogh").transform().position()); }
  SceneFixture f;
};

TEST_F(Hitching, SettingTheJointsConnectedBodyMakesTheImplementFollowUntilLetGo) {
  f.advance(1.0);
  Vec3 lying = f.at("Plogh").transform().position();
  EXPECT_NEAR(lying.z, -6.0f, 0.05f);  // unhitched: it stays where it lies
  EXPECT_FALSE(f.get<ConfigurableJoint>("Plogh").connected());

  // As the tractor hitches: child of the tractor at a fixed offset, joined to its body.
  SceneObject& plough = f.at("Plogh");
  plough.transform().set_parent(&f.at("Tractor"));
  plough.transform().set_local_euler({0, 0, 0});
  // Read relative to the tractor, because the parent was set first. Reparenting also changes the
  // object's path, hence "Tractor/Plogh" in the lookups below; the reference taken earlier still
  // serves.
  plough.transform().set_local_position({0, 0, -3.0f});
  f.get<ConfigurableJoint>("Tractor/Plogh").set_connected_body(&f.get<RigidBody>("Tractor"));
  f.advance(0.05);
  EXPECT_TRUE(f.get<ConfigurableJoint>("Tractor/Plogh").connected());
  float start = f.at("Tractor/Plogh").transform().position().z;
  f.advance(3.0);
  Vec3 held = f.at("Tractor").transform().to_local(f.at("Tractor/Plogh").transform().position());
  EXPECT_NEAR(held.x, 0.0f, 0.05f);
  EXPECT_NEAR(held.z, -3.0f, 0.05f);
  // 3 s at 4 m/s is 12 m, so more than 10 m shows the implement really travelled along and did not
  // just keep its offset to a tractor that stood still.
  EXPECT_GT(f.at("Tractor/Plogh").transform().position().z, start + 10.0f);

  // Let go: the tractor drives on, the implement (a body of its own) slides to a stop on the ground.
  f.get<ConfigurableJoint>("Tractor/Plogh").set_connected_body(nullptr);
  f.advance(0.05);
  EXPECT_FALSE(f.get<ConfigurableJoint>("Tractor/Plogh").connected());
  f.advance(2.0);
  // The implement is still a child of the tractor here, so this also shows that parenthood alone
  // does not tow an object with its own body. The tractor gains about 8 m on top of the 3 m gap,
  // which leaves the implement up to 4 m of sliding before the check fails.
  EXPECT_LT(f.at("Tractor").transform().to_local(f.at("Tractor/Plogh").transform().position()).z, -7.0f);
}

TEST_F(Hitching, AJoinedBodyFollowsItsVehicleWhenTheVehicleIsTeleported) {
  SceneObject& plough = f.at("Plogh");
  plough.transform().set_parent(&f.at("Tractor"));
  plough.transform().set_local_position({0, 0, -3.0f});
  f.get<ConfigurableJoint>("Tractor/Plogh").set_connected_body(&f.get<RigidBody>("Tractor"));
  f.advance(0.5);
  // "Move the tractor to the mission point": the implement, its child, comes along.
  f.at("Tractor").transform().set_position({40, 0.01f, 40});
  // Stopped so that the tractor stays at z = 40; the implement, 3 m behind, is then expected at z
  // = 37.
  f.at("Tractor").get_component<Driver>()->velocity = {};
  f.advance(0.5);
  EXPECT_LT(distance(f.at("Tractor/Plogh").transform().position(), Vec3{40, 0.01f, 37}), 0.1f);
}

TEST(PhysicsBody, BadSettingsAreLoggedWithTheObjectAndPlayGoesOn) {
  SceneFixture f;
  f.load(R"({"objects": [
    {"name": "Cart", "children": [{"name": "Box", "components": [
      {"class": "RigidBody", "mass": 0}, {"class": "Collider", "size": [1, -2, 1]}, {"class": "ConfigurableJoint"}]}]},
    {"name": "Post", "components": [{"class": "ConfigurableJoint", "connected_body": "Cart/Box"}]}]})");
  f.advance(0.5);
  EXPECT_TRUE(f.log().contains("PHYSICS: RigidBody on 'Cart/Box': mass must be positive, got 0.000000; using 1"));
  EXPECT_TRUE(f.log().contains_text("PHYSICS: Collider on 'Cart/Box': box size y must be positive"));
  EXPECT_TRUE(f.log().contains(
      "PHYSICS: ConfigurableJoint on 'Post': needs a RigidBody on its own object to connect to 'Cart/Box'"));
  // Half a second spans many steps, so a count of one means the complaint is made once and not
  // repeated at each step.
  EXPECT_EQ(f.log().count(
                "PHYSICS: ConfigurableJoint on 'Post': needs a RigidBody on its own object to connect to 'Cart/Box'"),
            1);
  EXPECT_LT(f.at("Cart/Box").transform().position().y, -0.5f);  // still simulated: it falls
}

TEST(PhysicsBody, ComponentsWorkWithoutAPhysicsWorld) {
  // A bare World instead of the fixture: the velocity is only stored, and move_position acts on
  // the transform directly. After the frame the position is exactly the target, with no velocity
  // added to it.
  World world;
  SceneObject& o = world.create_object("Loose");
  auto& rb = o.add_component<RigidBody>();
  o.add_component<Collider>();
  rb.set_velocity({1, 2, 3});
  rb.move_position({4, 5, 6});
  world.step_frame();
  EXPECT_EQ(rb.velocity(), (Vec3{1, 2, 3}));
  EXPECT_EQ(o.transform().position(), (Vec3{4, 5, 6}));
  EXPECT_FALSE(rb.in_simulation());
}

}  // namespace
}  // namespace furrow::testing
