/*
 * Checks that a stop zone acts once the bus is inside it and nearly at rest: a pick-up then raises
 * the static flag that sends the passengers walking, a drop-off shows the Complete panel and pays.
 * Contacts are sent by hand and the bus's speed is written straight to its rigid body, so each
 * test fixes the order of entering, slowing and leaving. The flags on the passenger and route
 * controllers are static, so the tests read and set them without going through an object.
 */
#include <gtest/gtest.h>

#include "BusRouteScene.h"
#include "gameplay/passangerController.h"
#include "platform/physics/Physics.h"

using furrow::GamePlayController;
using furrow::passangerController;
using furrow::RigidBody;
using furrow::SceneObject;
using furrow::Vec3;
using furrow::testing::BusRoute;

namespace {

// The route started at the pick-up, stop 2, with the bus rolling at `speed`.
struct AtPickUp : BusRoute {
  explicit AtPickUp(float speed = 0) {
    start(2, 0);
    f.step();
    set_speed(speed);
  }
  void set_speed(float s) { bus()->get_component<RigidBody>()->set_velocity({s, 0, 0}); }
  void enter(const char* stop) { f.world().send_trigger_enter(f.at(stop), *bus()); }
  void leave(const char* stop) { f.world().send_trigger_exit(f.at(stop), *bus()); }
  int coins() { return f.prefs().get_int("PlayerCoin"); }
};

}  // namespace

TEST(BusStopZone, APickUpCallsThePassengersOnceTheBusStandsInIt) {
  AtPickUp r(6.0f);
  r.enter("Route/Stop2");
  r.f.advance(1);
  EXPECT_FALSE(passangerController::MoveToward) << "the bus drives through";

  r.set_speed(0.4f);
  // So short a time means the zone must react almost at once when the speed falls from 6 to 0.4,
  // and it must take that slow roll for standing.
  r.f.advance(0.05);
  EXPECT_TRUE(passangerController::MoveToward);

  // Once per stop: standing on does not call them again.
  passangerController::MoveToward = false;
  // The flag was cleared by hand because a repeated call would leave a true flag true and go
  // unseen.
  r.f.advance(1);
  EXPECT_FALSE(passangerController::MoveToward);
}

TEST(BusStopZone, ABusThatLeavesBeforeStoppingCallsNoOne) {
  AtPickUp r(6.0f);
  r.enter("Route/Stop2");
  r.f.advance(0.5);
  r.leave("Route/Stop2");
  // The bus stops only after its exit was sent, so a zone that still remembered it would call the
  // passengers now.
  r.set_speed(0);
  r.f.advance(1);
  EXPECT_FALSE(passangerController::MoveToward);
}

TEST(BusStopZone, OnlyTheBusCounts) {
  AtPickUp r;
  SceneObject& player = r.f.world().create_object("Walker");
  player.set_tag("Player");
  r.f.world().send_trigger_enter(r.f.at("Route/Stop2"), player);
  r.f.advance(1);
  EXPECT_FALSE(passangerController::MoveToward);
}

TEST(BusStopZone, ADropOffCompletesTheMissionOnceTheBusStandsInIt) {
  AtPickUp r;
  r.f.prefs().set_int("PlayerCoin", 100);
  GamePlayController::ShowNextStop = true;  // the passengers of stop 2 have boarded
  // Gives the controller a frame to act on the flag and bring up stop 3 before the bus is sent
  // into it.
  r.f.step();
  r.set_speed(3.0f);
  r.enter("Route/Stop3");
  r.f.advance(1);
  EXPECT_FALSE(r.f.active("UI/Complete"));

  r.set_speed(0);
  r.f.advance(0.05);
  EXPECT_TRUE(r.f.active("UI/Complete"));
  EXPECT_EQ(r.coins(), 5100);
  // Time runs at normal scale again, so three seconds of play really pass over the standing bus
  // and a second payment would show.
  r.f.world().set_time_scale(1);
  r.f.advance(3);
  EXPECT_EQ(r.coins(), 5100) << "pays once";
}

TEST(BusStopZone, ADropOffReachedAfterTheTimeRanOutPaysNothing) {
  AtPickUp r;
  GamePlayController::ShowNextStop = true;
  r.f.advance(66);
  ASSERT_TRUE(r.f.active("UI/Failed"));
  // Set after the failure, so that exactly 100 must remain; a payment would make it 5100.
  r.f.prefs().set_int("PlayerCoin", 100);
  r.f.world().set_time_scale(1);
  r.enter("Route/Stop3");
  r.f.advance(1);
  EXPECT_FALSE(r.f.active("UI/Complete"));
  EXPECT_EQ(r.coins(), 100);
}

TEST(BusStopZone, ADropOffWithoutItsControllerDoesNotLoad) {
  furrow::testing::SceneFixture f;
  EXPECT_FALSE(f.try_load(R"({"objects": [{"name": "Stop", "components": [
      {"class": "BusStopZone", "completes_mission": true}]}]})"));
  EXPECT_TRUE(f.log().contains_text("/Stop BusStopZone: a zone that completes the mission needs its 'controller'"));
}

// The whole leg without physics: stop at the pick-up, the passengers walk over
// and board, drive to the drop-off, get paid, and Next leads to the next pick-up.
TEST(BusStopZone, APickUpAndItsDropOffMakeOnePaidLeg) {
  AtPickUp r;
  r.f.prefs().set_int("PlayerCoin", 0);
  r.enter("Route/Stop2");
  r.f.advance(0.5);
  ASSERT_TRUE(passangerController::MoveToward);
  // One passenger touching the bus is enough to board. Sending the contact replaces the walk, and
  // the next frame moves the route from stop 2 to stop 3.
  r.f.world().send_collision_enter(r.f.at("Route/Stop2/Alice"), *r.bus());
  r.f.step();
  EXPECT_EQ(r.active_stops(), "3");

  r.bus()->transform().set_position(r.f.at("Starts/Start3").transform().position());
  r.enter("Route/Stop3");
  r.f.advance(0.05);
  EXPECT_TRUE(r.f.active("UI/Complete"));
  EXPECT_EQ(r.coins(), 5000);

  r.controller().OnClickNext();
  r.f.step();
  EXPECT_EQ(r.active_stops(), "4");
  EXPECT_EQ(r.time_label(), "70");
  EXPECT_EQ(r.f.prefs().get_int("RouteStop"), 4);
  EXPECT_FALSE(r.f.prefs().has_key("SM"));
  EXPECT_FALSE(r.f.prefs().has_key("lock"));
}
