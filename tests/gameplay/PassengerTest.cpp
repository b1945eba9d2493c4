/*
 * Steps a small scene of two waiting passengers, a bus and some bystanders, and checks when the
 * passengers walk, board or stand still. Walking and boarding are signalled through static flags
 * on passangerController and GamePlayController, which outlive a scene, so each test clears them
 * first and again when it ends. Time moves through the fixture's step and advance, while contacts
 * are sent by hand instead of waiting for the objects to meet.
 */
#include <gtest/gtest.h>

#include "BusRouteScene.h"
#include "gameplay/passangerController.h"
#include "platform/anim/Animator.h"

using furrow::Animator;
using furrow::GamePlayController;
using furrow::passangerController;
using furrow::SceneObject;
using furrow::Vec3;
using furrow::testing::BusRoute;

namespace {

// Two passengers waiting at a stop, the bus 10 m away, and a few others to touch them.
constexpr const char* kStop = R"({"objects": [
  {"name": "Bus", "tag": "Bus", "position": [10, 0, 0]},
  {"name": "Driver", "tag": "Player", "position": [0, 0, -20]},
  {"name": "Lamp", "position": [0, 0, 1]},
  {"name": "Sign", "tag": "bus", "position": [0, 0, 1]},
  {"name": "Stop", "children": [
    {"name": "Alice", "position": [0, 0, 0], "components": [{"class": "Animator"},
      {"class": "passangerController", "p": "Stop/AliceMarker"}]},
    {"name": "AliceMarker"},
    {"name": "Bob", "position": [0, 0, 4], "components": [{"class": "Animator"},
      {"class": "passangerController", "p": "Stop/BobMarker"}]},
    {"name": "BobMarker"}]}
]})";

// One stop per case; the route's class-wide flags are cleared around it.
struct BusStop {
  BusStop() {
    BusRoute::reset_flags();
    f.load(kStop);
    f.advance(0.35);  // the start routines have found the bus
  }
  ~BusStop() { BusRoute::reset_flags(); }

  Vec3 at(const char* path) { return f.at(path).transform().position(); }
  bool walking(const char* path) { return f.get<Animator>(path).get_bool("Walk"); }

  furrow::testing::SceneFixture f;
};

}  // namespace

TEST(Passenger, WaitsUntilToldThenWalksStraightToTheBusAtItsSpeed) {
  BusStop s;
  auto& f = s.f;
  f.advance(2);
  EXPECT_EQ(s.at("Stop/Alice"), (Vec3{0, 0, 0}));
  EXPECT_FALSE(s.walking("Stop/Alice"));

  passangerController::MoveToward = true;
  f.advance(1);
  // One second of walking covers 2 m of the 10 m to the bus.
  EXPECT_NEAR(s.at("Stop/Alice").x, 2.0f, 0.05f);
  EXPECT_NEAR(s.at("Stop/Alice").z, 0.0f, 1e-4f);
  // Bob comes from the side along the straight line, the same 2 m.
  Vec3 bob = s.at("Stop/Bob");
  // Bob starts 10 m across and 4 m aside, sqrt(100 + 16) = sqrt(116) or about 10.77 m away, so
  // about 8.77 m are left. On a straight line z / (10 - x) keeps its starting value, 4 / 10 = 0.4.
  EXPECT_NEAR(furrow::distance(bob, {10, 0, 0}), std::sqrt(116.0f) - 2.0f, 0.05f);
  EXPECT_NEAR(bob.z / (10.0f - bob.x), 0.4f, 1e-3f);
  EXPECT_TRUE(s.walking("Stop/Alice"));
  EXPECT_TRUE(s.walking("Stop/Bob"));

  // Never past the bus: they end where it stands.
  f.advance(10);
  EXPECT_LT(furrow::distance(s.at("Stop/Alice"), {10, 0, 0}), 1e-4f);
}

TEST(Passenger, BoardsOnTouchingTheBusOrThePlayerAndNothingElse) {
  struct Case {
    const char* other;
    bool boards;
  };
  // Lamp has no tag and the tag of Sign differs from the bus's only in its capital letter, so the
  // match has to be exact.
  for (Case c : {Case{"Bus", true}, Case{"Driver", true}, Case{"Lamp", false}, Case{"Sign", false}}) {
    BusStop s;
    auto& f = s.f;
    passangerController::MoveToward = true;
    f.step();

    // The contact is sent directly, so distance plays no part: Driver stands 20 m away.
    f.world().send_collision_enter(f.at("Stop/Alice"), f.at(c.other));
    f.step();
    EXPECT_EQ(f.active("Stop/Alice"), !c.boards) << c.other;
    EXPECT_EQ(f.active("Stop/AliceMarker"), !c.boards) << c.other;
    EXPECT_EQ(GamePlayController::ShowNextStop, c.boards) << c.other;
    EXPECT_EQ(passangerController::MoveToward, !c.boards) << c.other;
    EXPECT_EQ(s.walking("Stop/Alice"), !c.boards) << c.other;
    if (!c.boards) {
      float before = s.at("Stop/Alice").x;
      f.step(10);
      EXPECT_GT(s.at("Stop/Alice").x, before) << c.other << ": keeps walking";
    }
  }
}

TEST(Passenger, TheFirstToBoardStopsTheOtherWhereItStands) {
  BusStop s;
  auto& f = s.f;
  passangerController::MoveToward = true;
  f.advance(1);
  f.world().send_collision_enter(f.at("Stop/Alice"), f.at("Bus"));
  f.step();
  // Taken a step after the contact, when the boarding has cleared the MoveToward flag both
  // passengers share; from here Bob may not move at all, hence the exact comparison.
  Vec3 bob = s.at("Stop/Bob");
  f.advance(2);
  EXPECT_EQ(s.at("Stop/Bob"), bob);
  EXPECT_TRUE(f.active("Stop/Bob"));
  EXPECT_TRUE(s.walking("Stop/Bob"));  // its walk animation is left on
  EXPECT_FALSE(f.active("Stop/Alice"));
}

TEST(Passenger, ResetPasEndsTheWalkAndReportsABoardingAfterTwoSeconds) {
  BusStop s;
  auto& f = s.f;
  passangerController::MoveToward = true;
  f.step();
  auto& alice = f.get<passangerController>("Stop/Alice");
  alice.start_routine(alice.ResetPas());
  // 1.9 s and then 2.1 s lie on either side of the routine's wait of two seconds.
  f.advance(1.9);
  EXPECT_TRUE(passangerController::MoveToward);
  EXPECT_FALSE(GamePlayController::ShowNextStop);

  f.advance(0.2);
  EXPECT_FALSE(passangerController::MoveToward);
  EXPECT_FALSE(s.walking("Stop/Alice"));
  EXPECT_TRUE(GamePlayController::ShowNextStop);
  EXPECT_TRUE(f.active("Stop/Alice"));  // it does not board
}

TEST(Passenger, ToldToWalkBeforeItHasFoundTheBusItWaitsForIt) {
  // BusStop would not do here: its constructor advances 0.35 s, enough for the bus to be found
  // before the flag is set.
  BusRoute::reset_flags();
  furrow::testing::SceneFixture f;
  passangerController::MoveToward = true;
  f.load(kStop);
  f.advance(0.2);
  EXPECT_EQ(f.at("Stop/Alice").transform().position(), (Vec3{0, 0, 0}));
  EXPECT_FALSE(f.log().contains_text("GAME:"));
  f.advance(0.5);
  EXPECT_GT(f.at("Stop/Alice").transform().position().x, 0.5f);
  BusRoute::reset_flags();
}
