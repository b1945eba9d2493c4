/*
 * Adds one to the shared checkpoint counter when an object named Cutter enters, then deactivates
 * itself so the piece can't count again.
 */
#include "gameplay/wheatCutter.h"

#include "gameplay/gameplaycontroller.h"
#include "platform/core/Reflect.h"

namespace furrow {

void wheatCutter::reflect(Reflector<wheatCutter>&) {}
FURROW_IMPLEMENT(wheatCutter)

void wheatCutter::on_trigger_enter(SceneObject& other) {
  if (other.name() != "Cutter") return;
  gameplaycontroller::instance->CheckpointCounter += 1;
  object().set_active(false);
}

}  // namespace furrow
