/*
 * Turns on the object wired as Wheat when something tagged "FieldChecker" enters the trigger; no
 * code here turns it off again.
 */
#include "gameplay/HarvestorController.h"

#include "platform/core/Reflect.h"

namespace furrow {

void HarvestorController::reflect(Reflector<HarvestorController>& r) {
  r.field("Wheat", &HarvestorController::Wheat, Required);
}
FURROW_IMPLEMENT(HarvestorController)

void HarvestorController::on_trigger_enter(SceneObject& other) {
  if (other.compare_tag("FieldChecker")) Wheat->set_active(true);
}

}  // namespace furrow
