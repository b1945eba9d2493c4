/*
 * Remembers the bus when it enters and checks its speed on each physics step, since it may come to
 * rest long after entering. Disabling the zone forgets the bus; enabling it lets the zone act
 * again.
 */
#include "gameplay/BusStopZone.h"

#include "gameplay/GamePlayController.h"
#include "gameplay/passangerController.h"
#include "platform/core/Reflect.h"
#include "platform/physics/Physics.h"

namespace furrow {

void BusStopZone::reflect(Reflector<BusStopZone>& r) {
  r.field("completes_mission", &BusStopZone::completes_mission)
      .field("controller", &BusStopZone::controller)
      .field("stop_speed", &BusStopZone::stop_speed);
}
FURROW_IMPLEMENT(BusStopZone)

void BusStopZone::check_loaded(const std::function<void(const std::string&)>& error) const {
  if (completes_mission && !controller) error("a zone that completes the mission needs its 'controller'");
}

// Each activation of the stop acts once.
void BusStopZone::on_enable() { done_ = false; }
void BusStopZone::on_disable() { bus_inside_ = ObjectRef(); }

void BusStopZone::on_trigger_enter(SceneObject& other) {
  if (other.compare_tag("Bus")) bus_inside_ = ObjectRef(other);
}

void BusStopZone::on_trigger_exit(SceneObject& other) {
  // Other objects leaving the zone must not clear the remembered bus.
  if (bus_inside_.points_to(&other)) bus_inside_ = ObjectRef();
}

void BusStopZone::on_physics_step() {
  SceneObject* bus = bus_inside_.get();
  if (done_ || !bus || GamePlayController::MissionFailed) return;
  const RigidBody* body = bus->get_component<RigidBody>();
  // With stop_speed 1, a bus at exactly 1.0 m/s still counts as moving. A bus without a RigidBody
  // counts as standing.
  if (body && body->velocity().length() >= stop_speed) return;
  done_ = true;
  if (completes_mission) controller->MissionCompleteFun();
  else passangerController::MoveToward = true;
}

}  // namespace furrow
