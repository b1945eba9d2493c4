#include "gameplay/OnTrigger.h"

#include "platform/core/Reflect.h"

namespace furrow {

void OnTrigger::reflect(Reflector<OnTrigger>& r) {
  r.field("GamePlay", &OnTrigger::GamePlay, Required).field("Reason", &OnTrigger::Reason);
}
FURROW_IMPLEMENT(OnTrigger)

// NOTE: leaving the volume does not cancel the routine, and every entry starts
// one more: two entries within the delay fail the mission twice.
void OnTrigger::on_trigger_enter(SceneObject& other) {
  if (other.compare_tag("Player")) start_routine(GameOver(2.0f));
}

Routine OnTrigger::GameOver(float delay) {
  co_await wait_seconds(delay);
  GamePlay->MissionFailedFun(Reason.empty() ? "Hit a hazard: " + object().name() : Reason);
}

}  // namespace furrow
