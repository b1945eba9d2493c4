// The shipped bus route, played through its first leg: once with the contacts
// sent by the test when two bodies come close, once driven with the driving
// buttons and met by the physics world.
#include <gtest/gtest.h>

#include <cmath>

#include "Autopilot.h"
#include "BusRouteScene.h"
#include "Host.h"
#include "gameplay/BusStopZone.h"
#include "gameplay/passangerController.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow {
namespace {

using testing::BusRoute;

struct ShippedRoute {
  explicit ShippedRoute(int stop = 0, int sv = 0) {
    BusRoute::reset_flags();
    set_log_echo(false);
    HostOptions o;
    o.data_dir = std::filesystem::temp_directory_path();
    o.prefs_file = ":memory:";
    host = std::make_unique<Host>(o);
    EXPECT_TRUE(host->start());
    host->prefs().set_int("RouteStop", stop);
    host->prefs().set_int("SV", sv);
    host->prefs().set_int("PlayerCoin", 100);
    EXPECT_TRUE(host->load("BusRoute"));
    host->step();
  }
  ~ShippedRoute() { BusRoute::reset_flags(); }

  World& world() { return host->world(); }
  SceneObject& at(const std::string& path) {
    SceneObject* o = world().find_path(path);
    if (!o) throw std::runtime_error("no object at " + path);
    return *o;
  }
  SceneObject& bus() { return *world().find_with_tag("Bus"); }
  bool active(const std::string& path) { return at(path).active_in_hierarchy(); }
  bool click(const std::string& path) { return at(path).get_component<Button>()->press(); }
  const std::string& label(const std::string& path) { return at(path).get_component<Text>()->text; }

  // On the ground plane: the bus settles on its wheels once physics has run.
  bool bus_stands_at(const std::string& path) {
    Vec3 b = bus().transform().position(), p = at(path).transform().position();
    return std::hypot(b.x - p.x, b.z - p.z) < 0.01f;
  }
  // Parks the bus in a stop's bay, as the physics world would report it.
  void park_at(const std::string& stop) {
    bus().transform().set_position(at(stop).transform().position() + Vec3{0, 0.05f, 0});
    world().send_trigger_enter(at(stop), bus());
  }
  // Holds the brake until the bus stands (the brake would reverse from a standstill).
  void brake_to_stop() {
    auto& brake = *at("UI/HUD/Brake").get_component<DrivingButton>();
    const auto& drive = *bus().get_component<VehicleController>();
    brake.pressed = true;
    for (int i = 0; i < 600 && drive.speed() > 0.3f; ++i) host->step();
    brake.pressed = false;
  }
  // Steps until `done` holds or `seconds` have passed; whether it held.
  bool play_until(double seconds, const std::function<bool()>& done) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) host->step();
    return done();
  }
  // Plays frames, sending a collision when a walking passenger reaches the bus.
  void play(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      for (passangerController* p : world().find_components<passangerController>())
        if (distance(p->transform().position(), bus().transform().position()) < 1.5f)
          world().send_collision_enter(p->object(), bus());
      host->step();
    }
  }

  LogCapture log;
  std::unique_ptr<Host> host;
};

}  // namespace

TEST(BusRouteShipped, StartsWithEveryVehicleAtTheDepot) {
  for (int sv = 0; sv < 7; ++sv) {
    ShippedRoute r(0, sv);
    EXPECT_FALSE(r.log.contains_text("SCENE:")) << r.log.lines().front();
    EXPECT_FALSE(r.log.contains_text("GAME:")) << "SV " << sv;
    ASSERT_NE(r.world().find_with_tag("Bus"), nullptr) << "SV " << sv;
    EXPECT_TRUE(r.bus_stands_at("Starts/Start0"));
    EXPECT_TRUE(r.active("Route/PickUp1"));
    EXPECT_FALSE(r.active("Route/DropOff1"));
    EXPECT_EQ(r.label("UI/HUD/TimeBox/Time"), "65");
  }
}

TEST(BusRouteShipped, EveryStopHasItsStartPointAndItsZone) {
  ShippedRoute r;
  const auto& c = *r.world().find_component<GamePlayController>();
  ASSERT_EQ(c.Missions.size(), 15u);
  ASSERT_EQ(c.StartP.size(), c.Missions.size());
  for (std::size_t i = 0; i < c.Missions.size(); ++i) {
    const auto* zone = c.Missions[i]->get_component<BusStopZone>();
    ASSERT_NE(zone, nullptr) << i;
    // Pick-ups and drop-offs alternate; stop 10, past which no boarding moves on, is a drop-off.
    bool drop_off = i < 10 ? i % 2 == 1 : i % 2 == 0;
    EXPECT_EQ(zone->completes_mission, drop_off) << i;
    bool has_passengers = c.Missions[i]->get_component_in_children<passangerController>(true) != nullptr;
    EXPECT_EQ(has_passengers, !drop_off) << i;
  }
}

TEST(BusRouteShipped, EverySavedPlaceStartsAtItsStop) {
  for (int stop = 0; stop < 15; ++stop) {
    ShippedRoute r(stop, 0);
    EXPECT_FALSE(r.log.contains_text("GAME:")) << "stop " << stop;
    ASSERT_NE(r.world().find_with_tag("Bus"), nullptr) << "stop " << stop;
    EXPECT_TRUE(r.bus_stands_at("Starts/Start" + std::to_string(stop))) << "stop " << stop;
    const auto& c = *r.world().find_component<GamePlayController>();
    for (std::size_t i = 0; i < c.Missions.size(); ++i)
      EXPECT_EQ(c.Missions[i]->active_self(), static_cast<int>(i) == stop) << "stop " << stop << ", entry " << i;
  }
}

TEST(BusRouteShipped, TheLastDropOffCompletesTheRouteWhichThenBeginsAgainAtTheDepot) {
  ShippedRoute r(14, 0);
  r.park_at("Route/DropOff8");
  r.play(0.1);
  EXPECT_TRUE(r.active("UI/RouteComplete"));
  EXPECT_FALSE(r.active("UI/Complete"));
  EXPECT_EQ(r.label("UI/RouteComplete/Coins"), "5100");
  r.click("UI/HUD/PauseButton");
  EXPECT_FALSE(r.active("UI/Pause")) << "the pause button does nothing over the panel";
  EXPECT_TRUE(r.click("UI/RouteComplete/Again"));
  r.play(0.1);
  EXPECT_TRUE(r.active("Route/PickUp1"));
  EXPECT_TRUE(r.bus_stands_at("Starts/Start0"));
  EXPECT_EQ(r.host->prefs().get_int("PlayerCoin"), 5100);
  EXPECT_EQ(r.host->prefs().get_int("RouteStop"), 0);
  EXPECT_FALSE(r.log.contains_text("GAME:"));
}

TEST(BusRouteShipped, ALegPicksUpPaysAndNextLeadsToTheFollowingPickUp) {
  ShippedRoute r;
  r.park_at("Route/PickUp1");
  r.play(6);  // the passengers walk over from the shelter and the first boards
  EXPECT_FALSE(r.active("Route/PickUp1"));
  EXPECT_TRUE(r.active("Route/DropOff1"));

  r.park_at("Route/DropOff1");
  r.play(0.1);
  EXPECT_TRUE(r.active("UI/Complete"));
  EXPECT_EQ(r.label("UI/Complete/Earning"), "5000");
  EXPECT_EQ(r.host->prefs().get_int("PlayerCoin"), 5100);

  EXPECT_TRUE(r.click("UI/Complete/Next"));
  r.play(0.1);
  EXPECT_FALSE(r.active("UI/Complete"));
  EXPECT_TRUE(r.active("Route/PickUp2"));
  EXPECT_EQ(r.label("UI/HUD/TimeBox/Time"), "70");
  EXPECT_EQ(r.host->prefs().get_int("RouteStop"), 2);

  // A restart now begins at the next pick-up, from the bay where the passengers got off.
  EXPECT_TRUE(r.click("UI/HUD/PauseButton"));
  EXPECT_TRUE(r.click("UI/Pause/Restart"));
  r.play(0.1);
  EXPECT_TRUE(r.active("Route/PickUp2"));
  EXPECT_TRUE(r.bus_stands_at("Starts/Start2"));
  EXPECT_EQ(r.host->prefs().get_int("PlayerCoin"), 5100);
}

TEST(BusRouteShipped, DrivenThroughTwoStopsThePassengersBoardTheStopPaysAndNextDrivesOn) {
  ShippedRoute r;
  PlayerAutopilot autopilot;
  std::string seen;
  const Vec3 waiting = r.at("Route/PickUp1/Passenger1").transform().position();

  ASSERT_TRUE(autopilot.drive_to(*r.host, "Route/PickUp1", 30, seen)) << seen;
  r.brake_to_stop();
  ASSERT_TRUE(r.play_until(10, [&] { return !r.active("Route/PickUp1"); })) << "nobody boarded";
  EXPECT_TRUE(r.active("Route/DropOff1"));
  // Someone walked from the shelter to the bus and got on.
  SceneObject& p1 = r.at("Route/PickUp1/Passenger1");
  SceneObject& p2 = r.at("Route/PickUp1/Passenger2");
  SceneObject& boarded = p1.active_self() ? p2 : p1;
  EXPECT_FALSE(boarded.active_self());
  EXPECT_GT(distance(p1.transform().position(), waiting), 3.0f);
  EXPECT_LT(distance(boarded.transform().position(), r.bus().transform().position()), 3.0f);
  EXPECT_FALSE(r.active("UI/Complete")) << "picking up pays nothing yet";

  ASSERT_TRUE(autopilot.drive_to(*r.host, "Route/DropOff1", 30, seen)) << seen;
  r.brake_to_stop();
  ASSERT_TRUE(r.play_until(2, [&] { return r.active("UI/Complete"); }));
  EXPECT_EQ(r.label("UI/Complete/Earning"), "5000");
  EXPECT_EQ(r.host->prefs().get_int("PlayerCoin"), 5100);
  EXPECT_FALSE(GamePlayController::MissionFailed);

  EXPECT_TRUE(r.click("UI/Complete/Next"));
  r.host->step();
  EXPECT_EQ(r.label("UI/HUD/TimeBox/Time"), "70");
  EXPECT_TRUE(r.active("Route/PickUp2"));
  EXPECT_EQ(r.host->prefs().get_int("RouteStop"), 2);
  // And the bus drives on from where it stands.
  ASSERT_TRUE(autopilot.drive_to(*r.host, "Route/PickUp2", 30, seen)) << seen;
}

TEST(BusRouteShipped, MainMenuButtonsReachTheMenu) {
  ShippedRoute r;
  r.play(66);
  ASSERT_TRUE(r.active("UI/Failed"));
  EXPECT_TRUE(r.click("UI/Failed/MainMenu"));
  r.host->step();
  EXPECT_EQ(r.world().current_scene_name(), "MainMenu");
}

}  // namespace furrow
