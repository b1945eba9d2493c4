/*
 * Activates the first child of a touched "Field" object and keeps no state, so touching it again
 * changes nothing more.
 */
#include "gameplay/TrailController.h"

#include "platform/core/Reflect.h"

namespace furrow {

void TrailController::reflect(Reflector<TrailController>&) {}
FURROW_IMPLEMENT(TrailController)

void TrailController::on_trigger_enter(SceneObject& other) {
  if (other.compare_tag("Field")) other.require_child(0).set_active(true);
}

}  // namespace furrow
