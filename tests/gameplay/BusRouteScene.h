// A small bus route on disk for the bus-route tests: the route scene (stops
// Stop0.., of which Stop2 is a pick-up with the passengers Alice and Bob and
// Stop3 the drop-off after it; start points Start0..; panels, the route-complete
// one with the balance; a follow camera),
// a main-menu scene and two bus templates, loaded through a real scene registry
// so that restart and main menu switch scenes as in the game.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "SceneFixture.h"
#include "gameplay/GamePlayController.h"
#include "platform/scene/SceneRegistry.h"

namespace furrow::testing {

struct RouteOptions {
  int stops = 12;        // Missions entries Stop0..Stop<stops-1>
  int start_points = 4;  // StartP entries Start<i> at (10 i, 0, 5 i), turned 90 i degrees
};

// One route world per test case; the class-wide flags of the route are cleared
// when it is made and when it goes, so no case sees another's.
class BusRoute {
 public:
  BusRoute();
  ~BusRoute();
  BusRoute(const BusRoute&) = delete;
  BusRoute& operator=(const BusRoute&) = delete;
  static void reset_flags();

  // Saves the route's place (RouteStop) and SV, writes the route and loads it; the
  // controller starts on the first frame.
  void start(int stop, int sv, RouteOptions options = {});

  GamePlayController& controller();
  // The stops that are active, as "2" or "2,3".
  std::string active_stops();
  SceneObject* bus() { return f.world().find_with_tag("Bus"); }
  std::string time_label() { return f.get<Text>("UI/Time").text; }

  SceneFixture f;
  std::filesystem::path content_dir;
  std::unique_ptr<ContentLibrary> library;
  std::unique_ptr<SceneRegistry> registry;
};

}  // namespace furrow::testing
