#include "gameplay/CheckpointHelper.h"

#include "gameplay/gameplaycontroller.h"
#include "platform/core/Reflect.h"

namespace furrow {

void CheckpointHelper::reflect(Reflector<CheckpointHelper>&) {}
FURROW_IMPLEMENT(CheckpointHelper)

// NOTE: a helper that first starts after the grain button was pressed disarms
// every helper again; the button is hidden by then, so nothing re-arms them.
void CheckpointHelper::on_start() { CollectCheckPoint = false; }

void CheckpointHelper::on_trigger_enter(SceneObject& other) {
  if (!other.compare_tag("CheckPoint") || !CollectCheckPoint) return;
  other.set_active(false);
  gameplaycontroller::instance->CheckpointCounter += 1;
}

}  // namespace furrow
