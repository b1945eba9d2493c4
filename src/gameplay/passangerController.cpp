/*
 * Walks a passenger to the bus and ends the walk on contact. on_start launches find_bus, which
 * fills Ani and Bus after a short wait; on_update moves only when the shared flag is on and the
 * bus is known. Boarding clears that flag and raises ShowNextStop on GamePlayController.
 */
#include "gameplay/passangerController.h"

#include "gameplay/GamePlayController.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace furrow {

void passangerController::reflect(Reflector<passangerController>& r) {
  r.field("p", &passangerController::p, Required).field("speed", &passangerController::speed);
}
FURROW_IMPLEMENT(passangerController)

void passangerController::on_start() { start_routine(find_bus()); }

Routine passangerController::find_bus() {
  co_await wait_seconds(0.3);
  // The Animator is optional, which is why each later use tests Ani first.
  Ani = Ref<Animator>(object().get_component<Animator>());
  Bus = ObjectRef(world().find_with_tag("Bus"));
}

void passangerController::on_update() {
  if (!MoveToward) return;
  // Until the start routine has found the bus there is nowhere to walk to.
  if (!Bus) return;
  if (!NotMoving) {
    if (Ani) Ani->set_bool("Walk", true);
    NotMoving = true;
  }
  // At speed 2 and a frame of 0.02 s, the step is 0.04 units.
  step = speed * time().delta;
  transform().set_position(move_towards(transform().position(), Bus->transform().position(), step));
}

void passangerController::on_collision_enter(SceneObject& other) {
  if (!other.compare_tag("Bus") && !other.compare_tag("Player")) return;
  MoveToward = false;
  if (Ani) Ani->set_bool("Walk", false);
  GamePlayController::ShowNextStop = true;
  if (p) p->set_active(false);
  object().set_active(false);
}

Routine passangerController::ResetPas() {
  co_await wait_seconds(2.0);
  MoveToward = false;
  if (Ani) Ani->set_bool("Walk", false);
  GamePlayController::ShowNextStop = true;
}

}  // namespace furrow
