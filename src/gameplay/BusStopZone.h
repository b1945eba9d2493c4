// A stop's zone on the bus route: a trigger volume that acts once when the bus
// (the object tagged "Bus") stands inside it, slower than `stop_speed`.
//
// How a route is wired. GamePlayController.Missions lists the stops in pairs:
//   a pick-up: the zone (completes_mission false) sets
//     passangerController::MoveToward, so the passengers of that stop, children
//     of the entry, walk to the bus; the first to board reports ShowNextStop and
//     the controller switches to the next entry, its drop-off;
//   a drop-off: the zone (completes_mission true, `controller` set) calls
//     GamePlayController::MissionCompleteFun, which pays the stop, saves the
//     following entry as the route's place (RouteStop) and shows the complete
//     panel; Next switches to that entry, with 70 s on the clock. The last entry
//     completes the route instead, and the place goes back to entry 0.
// Pick-ups take the even entries up to 8 and drop-offs the odd ones up to 9;
// entry 10, past which a boarding no longer moves the route on, is a drop-off,
// and the pairs go on after it (11 pick-up, 12 drop-off...).
// StartP[0] is the depot and StartP[i] the bay of entry i - 1, where a restart
// at entry i begins: for a drop-off the passengers are aboard, so a restart
// replays that drive; after a paid drop-off it begins at the next pick-up.
// Only the current entry is active, so only its zone and its passengers take
// part. Zones wait while the failed panel is up and while play is frozen.
#pragma once

#include "platform/core/Behaviour.h"

namespace furrow {

class GamePlayController;

class BusStopZone : public Behaviour {
  FURROW_BEHAVIOUR(BusStopZone)

 public:
  bool completes_mission = false;      // false: calls the passengers; true: completes the mission
  Ref<GamePlayController> controller;  // needed when completes_mission
  float stop_speed = 1.0f;             // m/s: the bus counts as standing below this

  void check_loaded(const std::function<void(const std::string&)>& error) const override;

 protected:
  void on_enable() override;
  void on_disable() override;
  void on_physics_step() override;
  void on_trigger_enter(SceneObject& other) override;
  void on_trigger_exit(SceneObject& other) override;

 private:
  ObjectRef bus_inside_;
  bool done_ = false;
};

}  // namespace furrow
