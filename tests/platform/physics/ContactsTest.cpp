// Trigger and collision events from the Bullet world: who hears them, when they
// start and end, and which pairs report at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneFixture.h"
#include "TestBehaviours.h"

namespace furrow::testing {
namespace {

// Ten unit boxes along x at 0, 3, ..., 27, named Box0..Box9; `solid` makes them plain colliders.
std::string box_row(bool trigger) {
  // The result is a run of comma-separated objects without enclosing brackets, so the caller can
  // append the mover and close the list itself.
  std::string s;
  for (int i = 0; i < 10; ++i) {
    if (i) s += ",";
    // For i = 2 this gives the name "Box2" and the position [6, 0, 0].
    s += R"({"name": "Box)" + std::to_string(i) + R"(", "position": [)" + std::to_string(3 * i) +
         R"(, 0, 0], "components": [{"class": "Collider", "is_trigger": )" + (trigger ? "true" : "false") + "}]}";
  }
  return s;
}

// The names come in order of rising x, which is the order a mover driven along +x meets the boxes,
// so the list doubles as the expected sequence of events.
std::vector<std::string> box_names() {
  std::vector<std::string> n;
  for (int i = 0; i < 10; ++i) n.push_back("Box" + std::to_string(i));
  return n;
}

struct RowCase {
  const char* name;
  const char* mover;  // objects: the mover starts at x = -3 and is driven at +6 m/s along x
  // False is only of use with a mover that has no solid collider; a solid one would be stopped by
  // the first box.
  bool boxes_are_triggers;
  std::vector<const char*> listeners;  // paths that hear every box
  // Boxes hear the object that owns the collider, which need not be the one that owns the body: in
  // the last case the body is on "Mover" but the boxes hear "Sensor".
  const char* seen_as;                 // the name the boxes hear
};

class TriggerRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(TriggerRow, ABodyDrivenThroughTenBoxesEntersAndLeavesEachOnceOnBothSides) {
  const RowCase& c = GetParam();
  SceneFixture f;
  f.load(std::string(R"({"objects": [)") + box_row(c.boxes_are_triggers) + "," + c.mover + "]}");
  // The logs are added after loading but before the first advance, so no event can pass before
  // they listen.
  std::vector<ContactLog*> boxes;
  for (const std::string& n : box_names()) boxes.push_back(&f.at(n).add_component<ContactLog>());
  std::vector<ContactLog*> listeners;
  for (const char* p : c.listeners) listeners.push_back(&f.at(p).add_component<ContactLog>());
  f.at("Mover").add_component<Driver>().velocity = {6, 0, 0};

  // 6.5 s at 6 m/s is 39 m, which takes the mover from x = -3 to about 36. The last box is centred
  // at 27 and ends at 27.5.
  f.advance(6.5);  // from x = -3 to past the last box

  EXPECT_GT(f.at("Mover").transform().position().x, 30.0f);
  // Comparing whole lists checks the order and also that no box is entered or left twice. The
  // events alternate, so the enter for box i is expected at place 2 * i and its exit right behind
  // it.
  for (ContactLog* l : listeners) {
    EXPECT_EQ(l->others("enter"), box_names()) << l->object().path();
    EXPECT_EQ(l->others("exit"), box_names()) << l->object().path();
    // Each box is left before the next one is entered.
    for (int i = 0; i < 10; ++i)
      EXPECT_EQ(l->events[static_cast<std::size_t>(2 * i)], "enter:Box" + std::to_string(i)) << l->object().path();
  }
  for (ContactLog* b : boxes) {
    EXPECT_EQ(b->events,
              (std::vector<std::string>{std::string("enter:") + c.seen_as, std::string("exit:") + c.seen_as}))
        << b->object().path();
  }
  // The world must not keep a pair on its books once both sides have heard the exit.
  EXPECT_EQ(f.physics().contact_count(), 0u);
}

// The cases vary what moves and which side is the trigger: a dynamic solid, a kinematic body, a
// trigger on the body itself, and a trigger on a child. In the last, "Mover" has no collider of
// its own and must still hear what its child's collider touches, beside the child.
INSTANTIATE_TEST_SUITE_P(
    Physics, TriggerRow,
    ::testing::Values(
        RowCase{"DynamicSolidBodyThroughTriggers",
                R"({"name": "Mover", "position": [-3, 0, 0], "components": [
                     {"class": "RigidBody", "use_gravity": false}, {"class": "Collider", "size": [0.5, 0.5, 0.5]}]})",
                true,
                {"Mover"},
                "Mover"},
        RowCase{"KinematicBodyMovedByMovePosition",
                R"({"name": "Mover", "position": [-3, 0, 0], "components": [
                     {"class": "RigidBody", "is_kinematic": true}, {"class": "Collider", "shape": "Sphere", "radius": 0.25}]})",
                true,
                {"Mover"},
                "Mover"},
        RowCase{"TriggerOnTheBodyThroughTriggers",
                R"({"name": "Mover", "position": [-3, 0, 0], "components": [
                     {"class": "RigidBody", "use_gravity": false},
                     {"class": "Collider", "is_trigger": true, "shape": "Capsule", "radius": 0.25, "height": 1}]})",
                true,
                {"Mover"},
                "Mover"},
        RowCase{
            "TriggerOnAChildOfTheBodyThroughSolidBoxes",
            R"({"name": "Mover", "position": [-3, 0, 0], "components": [{"class": "RigidBody", "use_gravity": false}],
                    "children": [{"name": "Sensor", "position": [0, 0.2, 0],
                                  "components": [{"class": "Collider", "is_trigger": true, "size": [0.5, 0.5, 0.5]}]}]})",
            false,
            {"Mover", "Mover/Sensor"},
            "Sensor"}),
    [](const auto& p) { return std::string(p.param.name); });

// A mover parked inside one trigger volume, both sides listening.
class ParkedInside : public ::testing::Test {
 protected:
  void SetUp() override {
    f.load(R"({"objects": [
      {"name": "Volume", "components": [{"class": "Collider", "is_trigger": true, "size": [2, 2, 2]}]},
      {"name": "Body", "position": [-4, 0, 0], "components": [
        {"class": "RigidBody", "is_kinematic": true}, {"class": "Collider", "size": [0.5, 0.5, 0.5]}]}]})");
    volume = &f.at("Volume").add_component<ContactLog>();
    body = &f.at("Body").add_component<ContactLog>();
    // A first run with the body clear of the volume, which reaches only to x = -1, so that the
    // enter comes from the move to the centre and not from the way the scene was loaded.
    f.advance(0.05);
    f.at("Body").transform().set_position({0, 0, 0});
    f.advance(0.1);
    // A fatal failure in SetUp makes gtest skip the test body, so the derived tests can count on
    // exactly one enter on each side as their starting point.
    ASSERT_EQ(volume->others("enter"), std::vector<std::string>{"Body"});
    ASSERT_EQ(body->others("enter"), std::vector<std::string>{"Volume"});
  }
  SceneFixture f;
  // Both logs belong to objects in the scene. Once a test destroys one of these objects, its
  // pointer must not be used again.
  ContactLog* volume = nullptr;
  ContactLog* body = nullptr;
};

// One way for an overlap to end without the body moving out, paired with the step that undoes it.
struct EndCase {
  const char* name;
  void (*end)(SceneFixture&);
  void (*restore)(SceneFixture&);  // nullptr: the object is gone
};

// ParkedInside is already a gtest fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class EndingContacts : public ParkedInside, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndingContacts, EndSilentlyAndEnterAgainWhenBackWhileOverlapping) {
  const EndCase& c = GetParam();
  c.end(f);
  f.advance(0.5);
  // Switching off or destroying either side must drop the pair itself, not merely keep quiet about
  // it.
  EXPECT_EQ(f.physics().contact_count(), 0u);
  // No leave on either side (a destroyed side's log is gone with it).
  if (f.world().find_path("Volume")) {
    EXPECT_EQ(volume->count("exit"), 0);
  }
  if (f.world().find_path("Body")) {
    EXPECT_EQ(body->count("exit"), 0);
  }
  // The destroying cases end here: there is nothing to bring back, and one of the two log pointers
  // is no longer valid.
  if (!c.restore) return;
  c.restore(f);
  f.advance(0.1);
  // Nothing has moved since the start, so the second enter can only come from switching the object
  // or collider back on. It follows the first with no exit in between, so code that pairs enters
  // with exits cannot rely on their numbers matching.
  EXPECT_EQ(volume->others("enter"), (std::vector<std::string>{"Body", "Body"}));
  EXPECT_EQ(body->others("enter"), (std::vector<std::string>{"Volume", "Volume"}));
  // Both sides have logged the enter, yet the count is 1: it counts pairs, not listeners.
  EXPECT_EQ(f.physics().contact_count(), 1u);
}

// Each side is ended in three ways: by its collider, by its whole object and by destruction. The
// first two can be undone and so have a restore step.
INSTANTIATE_TEST_SUITE_P(
    Physics, EndingContacts,
    ::testing::Values(
        EndCase{"DisablingTheVolume", [](SceneFixture& f) { f.get<Collider>("Volume").set_enabled(false); },
                [](SceneFixture& f) { f.get<Collider>("Volume").set_enabled(true); }},
        EndCase{"DisablingTheBodysCollider", [](SceneFixture& f) { f.get<Collider>("Body").set_enabled(false); },
                [](SceneFixture& f) { f.get<Collider>("Body").set_enabled(true); }},
        EndCase{"DeactivatingTheVolume", [](SceneFixture& f) { f.at("Volume").set_active(false); },
                [](SceneFixture& f) { f.at("Volume").set_active(true); }},
        EndCase{"DeactivatingTheBody", [](SceneFixture& f) { f.at("Body").set_active(false); },
                [](SceneFixture& f) { f.at("Body").set_active(true); }},
        EndCase{"DestroyingTheVolume", [](SceneFixture& f) { f.world().destroy(f.at("Volume")); }, nullptr},
        EndCase{"DestroyingTheBody", [](SceneFixture& f) { f.world().destroy(f.at("Body")); }, nullptr}),
    [](const auto& p) { return std::string(p.param.name); });

// A checkpoint that switches its own volume off when touched, as a collected checkpoint does.
class OneShot : public Behaviour {
  FURROW_TEST_BEHAVIOUR(OneShot)
 protected:
  // Changes the collider while its own event is being delivered, so delivery has to cope with a
  // pair that ends under its hands.
  void on_trigger_enter(SceneObject&) override { object().get_component<Collider>()->set_enabled(false); }
};

TEST(PhysicsContacts, AVolumeDisabledByItsEnterHandlerReportsNoMoreEntersNorALeave) {
  SceneFixture f;
  f.load(R"({"objects": [
    {"name": "Checkpoint", "components": [{"class": "Collider", "is_trigger": true}]},
    {"name": "Body", "position": [-3, 0, 0], "components": [
      {"class": "RigidBody", "is_kinematic": true}, {"class": "Collider", "size": [0.5, 0.5, 0.5]}]}]})");
  f.at("Checkpoint").add_component<OneShot>();
  // This log shares its object with OneShot and must still hear the enter, although the other
  // handler turns the collider off during the same event.
  auto& log = f.at("Checkpoint").add_component<ContactLog>();
  auto& body = f.at("Body").add_component<ContactLog>();
  auto& drive = f.at("Body").add_component<Driver>();
  for (float v : {6.0f, -6.0f, 6.0f}) {  // through, back, through again
    drive.velocity = {v, 0, 0};
    f.advance(1.0);
  }
  // Only the first pass finds the volume on. The body passes out of it afterwards, but neither
  // side hears an exit, and the next two passes meet nothing.
  EXPECT_EQ(log.events, std::vector<std::string>{"enter:Body"});
  EXPECT_EQ(body.events, std::vector<std::string>{"enter:Checkpoint"});
}

TEST(PhysicsContacts, LeavingAndEnteringAgainReportsAgain) {
  SceneFixture f;
  f.load(R"({"objects": [
    {"name": "Gate", "components": [{"class": "Collider", "is_trigger": true}]},
    {"name": "Body", "position": [-3, 0, 0], "components": [
      {"class": "RigidBody", "use_gravity": false}, {"class": "Collider", "size": [0.5, 0.5, 0.5]}]}]})");
  auto& gate = f.at("Gate").add_component<ContactLog>();
  auto& drive = f.at("Body").add_component<Driver>();
  // The same three passes as with the one-shot checkpoint, x from -3 to 3, back and through again,
  // but with a volume that stays on: each pass now gives one enter and one exit.
  for (float v : {6.0f, -6.0f, 6.0f}) {
    drive.velocity = {v, 0, 0};
    f.advance(1.0);
  }
  EXPECT_EQ(gate.events, (std::vector<std::string>{"enter:Body", "exit:Body", "enter:Body", "exit:Body", "enter:Body",
                                                   "exit:Body"}));
}

TEST(PhysicsContacts, AColliderMadeAChildOfABodyRidesOnItAndIsStaticAgainWhenLetGo) {
  SceneFixture f;
  f.load(R"({"objects": [
    {"name": "Carrier", "components": [
      {"class": "RigidBody", "is_kinematic": true}, {"class": "Collider", "size": [0.5, 0.5, 0.5]}]},
    {"name": "Crate", "position": [0, 2, 0], "components": [{"class": "Collider", "size": [0.5, 0.5, 0.5]}]},
    {"name": "Gate", "position": [6, 2, 0], "components": [{"class": "Collider", "is_trigger": true}]}]})");
  auto& gate = f.at("Gate").add_component<ContactLog>();
  f.at("Carrier").add_component<Driver>().velocity = {4, 0, 0};
  f.advance(0.1);
  // Without a body above it in the hierarchy a collider is static. Crate and gate are both static
  // at this point, and such a pair would not report.
  EXPECT_EQ(f.get<Collider>("Crate").attached_body(), nullptr);
  // Picked up: made a child of the carrier, keeping its world pose.
  f.at("Crate").transform().set_parent(&f.at("Carrier"));
  // At 4 m/s the crate goes from x = 0 to about 9.6, right through the gate, which spans 5.5 to
  // 6.5.
  f.advance(2.4);
  EXPECT_EQ(f.get<Collider>("Carrier/Crate").attached_body(), &f.get<RigidBody>("Carrier"));
  // The gate hears the crate, not the carrier whose body moves it. The carrier's own box passes
  // below: it reaches up to y = 0.25, while the gate begins at 1.5.
  EXPECT_EQ(gate.events, (std::vector<std::string>{"enter:Crate", "exit:Crate"}));
  // Let go where it is: static again, it no longer travels.
  f.at("Carrier/Crate").transform().set_parent(nullptr);
  f.advance(0.1);
  // The crate is looked up by its old path again, since it is back at the top level. The
  // attachment follows the change of parent without the collider being touched.
  EXPECT_EQ(f.get<Collider>("Crate").attached_body(), nullptr);
}

struct TeleportCase {
  const char* name;
  const char* moved;  // the object game code moves into the other and out again
};

class Teleports : public ::testing::TestWithParam<TeleportCase> {};

TEST_P(Teleports, SettingATransformMovesItsCollisionShapeBeforeTheNextStep) {
  SceneFixture f;
  f.load(R"({"objects": [
    {"name": "Volume", "position": [50, 0, 0], "components": [{"class": "Collider", "is_trigger": true}]},
    {"name": "Body", "components": [{"class": "RigidBody", "use_gravity": false}, {"class": "Collider"}]}]})");
  auto& body = f.at("Body").add_component<ContactLog>();
  f.advance(0.05);
  Transform& moved = f.at(GetParam().moved).transform();
  // A copy of the starting place, kept for the way back, because the reference to the transform
  // will show the new position after the move.
  Vec3 away = moved.position();
  // The chosen object is put where the other one stands: the body goes to x = 50, or the volume
  // comes to the origin. Both cases end in the same overlap, so one expected log fits both.
  moved.set_position(std::string(GetParam().moved) == "Body" ? Vec3{50, 0, 0} : Vec3{0, 0, 0});
  f.advance(0.05);
  // Only 0.05 s passes between move and check, so a shape that lagged behind its transform would
  // be missed. For the static volume, too, the new place has to reach the physics world.
  EXPECT_EQ(body.events, std::vector<std::string>{"enter:Volume"});
  moved.set_position(away);
  f.advance(0.05);
  EXPECT_EQ(body.events, (std::vector<std::string>{"enter:Volume", "exit:Volume"}));
}

INSTANTIATE_TEST_SUITE_P(Physics, Teleports,
                         ::testing::Values(TeleportCase{"TheBody", "Body"}, TeleportCase{"AStaticVolume", "Volume"}),
                         [](const auto& p) { return std::string(p.param.name); });

struct LandingCase {
  const char* name;
  const char* body;  // "Crate", dropped from 3 m onto the ground's top at y = 0; rests with its pivot at `rest_y`
  // This is the height of the pivot, not of the box's underside, so it depends on where the
  // collider sits relative to the object.
  float rest_y;
  const char* seen_as;  // the name the ground hears: the object owning the crate's collider
};

class Landing : public ::testing::TestWithParam<LandingCase> {};

TEST_P(Landing, ABodyFallingOnTheGroundCollidesOnceOnBothSidesAndRests) {
  SceneFixture f;
  f.load(std::string(R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"class": "Collider", "size": [20, 1, 20]}]},)") +
         GetParam().body + "]}");
  auto& ground = f.at("Ground").add_component<ContactLog>();
  auto& crate = f.at("Crate").add_component<ContactLog>();
  f.advance(3.0);
  // The crate lies on the ground for most of the 3 s, yet one hit is expected: a collision is
  // reported when the touch begins, not at each step it lasts.
  EXPECT_EQ(ground.events, std::vector<std::string>{std::string("hit:") + GetParam().seen_as});
  // The log is on the object with the body, so in the second case it hears a hit taken by its
  // child's collider.
  EXPECT_EQ(crate.events, std::vector<std::string>{"hit:Ground"});
  EXPECT_NEAR(f.at("Crate").transform().position().y, GetParam().rest_y, 0.05f);
  // Lifted and dropped again: a new touch.
  f.at("Crate").transform().set_position({0, 3, 0});
  f.advance(3.0);
  EXPECT_EQ(crate.events, (std::vector<std::string>{"hit:Ground", "hit:Ground"}));
}

// In the first case the box is centred 0.5 above the pivot, so its underside is level with the
// pivot, which rests at y = 0. In the second the child sits 1 m up and its underside 0.5 m above
// the pivot, so the pivot comes to rest at -0.5, below the ground's top.
INSTANTIATE_TEST_SUITE_P(
    Physics, Landing,
    ::testing::Values(
        LandingCase{"ColliderOnTheBodysObject",
                    R"({"name": "Crate", "position": [0, 3, 0], "components": [{"class": "RigidBody", "mass": 10},
                         {"class": "Collider", "center": [0, 0.5, 0]}]})",
                    0.0f, "Crate"},
        LandingCase{"ColliderOnAChildIsPartOfTheBody",
                    R"({"name": "Crate", "position": [0, 3, 0], "components": [{"class": "RigidBody", "mass": 10}],
                        "children": [{"name": "Shell", "position": [0, 1, 0], "components": [{"class": "Collider"}]}]})",
                    -0.5f, "Shell"}),
    [](const auto& p) { return std::string(p.param.name); });

struct PairCase {
  const char* name;
  const char* a;  // two objects "A" and "B", overlapping from the start
  const char* b;
  bool reports;
  // The path at which B is found after loading. The default lets most cases leave it out; it
  // differs when B is declared inside A as its child.
  const char* path_b = "B";
};

class PairingRules : public ::testing::TestWithParam<PairCase> {};

TEST_P(PairingRules, OnlyPairsWithABodyReport) {
  SceneFixture f;
  f.load(std::string(R"({"objects": [)") + GetParam().a + "," + GetParam().b + "]}");
  auto& a = f.at("A").add_component<ContactLog>();
  auto& b = f.at(GetParam().path_b).add_component<ContactLog>();
  f.advance(0.2);
  if (GetParam().reports) {
    EXPECT_EQ(a.events, std::vector<std::string>{"enter:B"});
    EXPECT_EQ(b.events, std::vector<std::string>{"enter:A"});
  } else {
    // gtest evaluates the streamed message only when the check fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(a.events.empty()) << a.events.front();
    EXPECT_TRUE(b.events.empty()) << b.events.front();
  }
}

// The pieces for the cases below. Each B is shifted 0.3 along x from an A at the origin, so the
// unit boxes overlap by 0.7 from the first step and any silence is down to the pairing rule, not
// to distance.
constexpr const char* kStaticTrigger = R"({"name": "A", "components": [{"class": "Collider", "is_trigger": true}]})";
constexpr const char* kStaticTriggerB =
    R"({"name": "B", "position": [0.3, 0, 0], "components": [{"class": "Collider", "is_trigger": true}]})";
constexpr const char* kStaticSolidB =
    R"({"name": "B", "position": [0.3, 0, 0], "components": [{"class": "Collider"}]})";
constexpr const char* kKinematicB = R"({"name": "B", "position": [0.3, 0, 0], "components": [
  {"class": "RigidBody", "is_kinematic": true}, {"class": "Collider"}]})";
constexpr const char* kBodyTriggerA = R"({"name": "A", "components": [
  {"class": "RigidBody", "use_gravity": false}, {"class": "Collider", "is_trigger": true}]})";
constexpr const char* kBodyTriggerB = R"({"name": "B", "position": [0.3, 0, 0], "components": [
  {"class": "RigidBody", "use_gravity": false}, {"class": "Collider", "is_trigger": true}]})";

// A pair reports when at least one side has a body, kinematic or trigger alike, and the two do not
// share the same one. The last case tests the sharing: A and its child B ride on one body, and the
// second object is mere filler, far away, because the scene text needs two entries.
INSTANTIATE_TEST_SUITE_P(
    Physics, PairingRules,
    ::testing::Values(PairCase{"StaticTriggerAndStaticTrigger", kStaticTrigger, kStaticTriggerB, false},
                      PairCase{"StaticTriggerAndStaticSolid", kStaticTrigger, kStaticSolidB, false},
                      PairCase{"StaticTriggerAndKinematicBody", kStaticTrigger, kKinematicB, true},
                      PairCase{"BodyTriggerAndBodyTrigger", kBodyTriggerA, kBodyTriggerB, true},
                      PairCase{"TriggerAndSolidOfTheSameBody",
                               R"({"name": "A", "components": [{"class": "RigidBody", "use_gravity": false},
                                    {"class": "Collider", "is_trigger": true}],
                                   "children": [{"name": "B", "components": [{"class": "Collider"}]}]})",
                               R"({"name": "Other", "position": [100, 0, 0]})", false, "A/B"}),
    [](const auto& p) { return std::string(p.param.name); });

// A trigger volume tells overlap from near misses by the shapes themselves, not by
// their bounds: each body below stands inside the volume's bounds.
struct OverlapCase {
  const char* name;
  // Pasted into the scene as it stands, so it must be a complete JSON array such as "[0, 45, 0]".
  const char* volume_rotation;  // of the 2 m box trigger at the origin
  const char* body;             // the object "Body": a kinematic body and its collider(s)
  // The volume's whole log; empty means it must stay silent. Names are those of the objects
  // holding the colliders: in the two-part case the body is at x = 3, "Near" at 1 straddles the
  // volume's face and "Far" at 5 is clear, so only "enter:Near" is expected.
  std::vector<std::string> heard;
};

class TriggerOverlap : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(TriggerOverlap, AVolumeIsEnteredOnlyWhenAShapeReallyOverlapsIt) {
  const OverlapCase& c = GetParam();
  SceneFixture f;
  f.load(std::string(R"({"objects": [{"name": "Volume", "rotation": )") + c.volume_rotation +
         R"(, "components": [{"class": "Collider", "is_trigger": true, "size": [2, 2, 2]}]}, )" + c.body + "]}");
  auto& volume = f.at("Volume").add_component<ContactLog>();
  f.step(3);
  // Exact equality catches a false enter, a repeated one and an exit that should not have come.
  EXPECT_EQ(volume.events, c.heard);
}

// A macro and not a constant, because only adjacent string literals are joined by the compiler; a
// const char* could not stand between the raw strings below.
#define FURROW_KINEMATIC R"({"class": "RigidBody", "is_kinematic": true})"

// Distances from the origin, in metres. Turned box: a body at (1, 1) is 1.41 out along the
// diagonal and its corner reaches back 0.28, to 1.13, short of the face at 1; at (0.8, 0.8) it
// reaches 0.85 and is in. Sphere of radius 0.3 against the edge at (1, 1): from 1.25 the edge is
// 0.35 away, from 1.15 it is 0.21. Capsule of radius 0.3: from 1.35 it reaches 1.05, from 1.25 it
// reaches 0.95.
INSTANTIATE_TEST_SUITE_P(
    Physics, TriggerOverlap,
    ::testing::Values(
        // The volume turned 45 degrees: its face is 1 m out along the diagonal.
        OverlapCase{"BoxOffATurnedBoxsFace",
                    "[0, 45, 0]",
                    R"({"name": "Body", "position": [1, 0, 1], "components": [)" FURROW_KINEMATIC
                    R"(, {"class": "Collider", "size": [0.4, 0.4, 0.4]}]})",
                    {}},
        OverlapCase{"BoxThroughATurnedBoxsFace",
                    "[0, 45, 0]",
                    R"({"name": "Body", "position": [0.8, 0, 0.8], "components": [)" FURROW_KINEMATIC
                    R"(, {"class": "Collider", "size": [0.4, 0.4, 0.4]}]})",
                    {"enter:Body"}},
        OverlapCase{"SphereOffAnEdge",
                    "[0, 0, 0]",
                    R"({"name": "Body", "position": [1.25, 0, 1.25], "components": [)" FURROW_KINEMATIC
                    R"(, {"class": "Collider", "shape": "Sphere", "radius": 0.3}]})",
                    {}},
        OverlapCase{"SphereOverAnEdge",
                    "[0, 0, 0]",
                    R"({"name": "Body", "position": [1.15, 0, 1.15], "components": [)" FURROW_KINEMATIC
                    R"(, {"class": "Collider", "shape": "Sphere", "radius": 0.3}]})",
                    {"enter:Body"}},
        OverlapCase{"WalkerAStepAway",
                    "[0, 0, 0]",
                    R"({"name": "Body", "position": [1.35, 0, 0], "components": [)" FURROW_KINEMATIC
                    R"(, {"class": "Collider", "shape": "Capsule", "radius": 0.3, "height": 2}]})",
                    {}},
        OverlapCase{"WalkerLeaningIn",
                    "[0, 0, 0]",
                    R"({"name": "Body", "position": [1.25, 0, 0], "components": [)" FURROW_KINEMATIC
                    R"(, {"class": "Collider", "shape": "Capsule", "radius": 0.3, "height": 2}]})",
                    {"enter:Body"}},
        // A body of two solid parts: only the part that overlaps is heard.
        OverlapCase{"OnePartOfATwoPartBody",
                    "[0, 0, 0]",
                    R"({"name": "Body", "position": [3, 0, 0], "components": [)" FURROW_KINEMATIC R"(], "children": [
                      {"name": "Near", "position": [-2, 0, 0], "components": [{"class": "Collider", "size": [0.5, 0.5, 0.5]}]},
                      {"name": "Far", "position": [2, 0, 0], "components": [{"class": "Collider", "size": [0.5, 0.5, 0.5]}]}]})",
                    {"enter:Near"}}),
    [](const ::testing::TestParamInfo<OverlapCase>& i) { return std::string(i.param.name); });

#undef FURROW_KINEMATIC

TEST(PhysicsContacts, AVolumeIsLeftOnlyOnceTheBodyIsClearOfIt) {
  SceneFixture f;
  f.load(R"({"objects": [
    {"name": "Volume", "components": [{"class": "Collider", "is_trigger": true, "size": [2, 2, 2]}]},
    {"name": "Body", "position": [1.2, 0, 0], "components": [
      {"class": "RigidBody", "is_kinematic": true}, {"class": "Collider", "size": [0.5, 0.5, 0.5]}]}]})");
  auto& volume = f.at("Volume").add_component<ContactLog>();
  f.step(3);
  // The volume's face is at x = 1 and the body reaches back 0.25, so at 1.2 it is 5 cm inside.
  EXPECT_EQ(volume.events, std::vector<std::string>{"enter:Body"});
  // A centimetre out: touching still, as a solid pair's contact would be.
  f.at("Body").transform().set_position({1.26f, 0, 0});
  f.step(3);
  EXPECT_EQ(volume.events, std::vector<std::string>{"enter:Body"});
  // Now the gap is 15 cm, clear of any contact margin. The test brackets the leaving distance
  // between 1 cm and 15 cm without fixing it, so a small change of margin does not break it.
  f.at("Body").transform().set_position({1.4f, 0, 0});
  f.step(3);
  EXPECT_EQ(volume.events, (std::vector<std::string>{"enter:Body", "exit:Body"}));
}

// Bodies that have come to rest sleep; what they touch is kept, and they wake when
// game code moves them or the colliders around them change.
TEST(PhysicsContacts, ARestingBodyStaysInItsVolumeAndWakesWhenTheWorldAroundItChanges) {
  SceneFixture f;
  // Crate and parcel start exactly on their supports, the ground's top at y = 0 and the shelf's at
  // 2.1, so they settle without a drop. The volume spans y from 0 to 4 and holds the crate from
  // the start.
  f.load(R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"class": "Collider", "size": [40, 1, 40]}]},
    {"name": "Volume", "position": [0, 2, 0], "components": [{"class": "Collider", "is_trigger": true, "size": [4, 4, 4]}]},
    {"name": "Crate", "position": [0, 0.5, 0], "components": [{"class": "RigidBody", "mass": 5}, {"class": "Collider"}]},
    {"name": "Shelf", "position": [8, 2, 0], "components": [{"class": "Collider", "size": [2, 0.2, 2]}]},
    {"name": "Parcel", "position": [8, 2.6, 0], "components": [{"class": "RigidBody", "mass": 5}, {"class": "Collider"}]}]})");
  auto& volume = f.at("Volume").add_component<ContactLog>();
  f.advance(5.0);  // long enough to fall asleep
  // One enter and no exit after five seconds: falling asleep must not drop the pair or report it
  // anew.
  EXPECT_EQ(volume.events, std::vector<std::string>{"enter:Crate"});

  // The volume switched off and on around the sleeping crate: entered again.
  f.get<Collider>("Volume").set_enabled(false);
  f.advance(0.1);
  f.get<Collider>("Volume").set_enabled(true);
  f.advance(0.1);
  // The crate has not moved, so the second enter shows that a sleeping body is tested again when a
  // collider appears around it. As elsewhere, switching the volume off gives no exit.
  EXPECT_EQ(volume.events, (std::vector<std::string>{"enter:Crate", "enter:Crate"}));

  // The shelf taken away from under the sleeping parcel: it falls.
  f.at("Shelf").set_active(false);
  f.advance(1.0);
  // Left asleep, the parcel would hang at 2.6. Awake, it drops to the ground, where its pivot
  // rests at 0.5.
  EXPECT_LT(f.at("Parcel").transform().position().y, 1.0f);

  // Pushed by game code: the crate slides out of the volume.
  f.advance(5.0);
  // Setting a velocity has to wake the body as well, or the crate would keep the speed without
  // moving.
  f.get<RigidBody>("Crate").set_velocity({8, 0, 0});
  f.advance(1.0);
  // The volume ends at x = 2 and the crate is half a metre to each side, so past 2.5 it is fully
  // outside. This time it leaves by moving, and the exit is reported.
  EXPECT_GT(f.at("Crate").transform().position().x, 2.5f);
  EXPECT_EQ(volume.events, (std::vector<std::string>{"enter:Crate", "enter:Crate", "exit:Crate"}));
}

}  // namespace
}  // namespace furrow::testing
