/*
 * Steps through a two-stage loading sequence driven by trigger tags, with count as the only state.
 * Each stage swaps a waiting animal for its loaded counterpart, and the second also ends the scene
 * by returning control, camera and next goal to the player.
 */
#include "gameplay/animalonof.h"

#include "gameplay/VehicleTerms.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow {

void animalonof::reflect(Reflector<animalonof>& r) {
  r.field("animal1", &animalonof::animal1, Required)
      .field("animal2", &animalonof::animal2, Required)
      .field("animalon1", &animalonof::animalon1, Required)
      .field("animalon2", &animalonof::animalon2, Required)
      .field("bus", &animalonof::bus, Required)
      .field("count", &animalonof::count)
      .field("lstpnt", &animalonof::lstpnt, Required)
      .field("cam1", &animalonof::cam1, Required)
      .field("cam2", &animalonof::cam2, Required);
}
FURROW_IMPLEMENT(animalonof)

// The animals go on in order; a tag touched out of turn does nothing.
void animalonof::on_trigger_enter(SceneObject& other) {
  // Raising count to 1 closes this stage and opens the "a2" one; after that stage count is 2 and
  // neither test passes.
  if (other.compare_tag("a1") && count == 0) {
    animal1->set_active(false);
    animalon1->set_active(true);
    log_line(std::to_string(++count));
  }
  if (other.compare_tag("a2") && count == 1) {
    animal2->set_active(false);
    animalon2->set_active(true);
    log_line(std::to_string(++count));
    give_control_back(*bus);
    cam2->set_active(false);
    cam1->set_active(true);
    lstpnt->set_active(true);
  }
}

}  // namespace furrow
