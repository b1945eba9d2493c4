/*
 * Steps through a three-part sequence driven by trigger contacts, with count as its progress. Each
 * part needs both its own tag and the count left by the part before it, then swaps a pair of
 * objects and raises the count. The last part also gives the bus back and switches the cameras.
 */
#include "gameplay/level9.h"

#include "gameplay/VehicleTerms.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow {

void level9::reflect(Reflector<level9>& r) {
  r.field("animal1", &level9::animal1, Required)
      .field("animal2", &level9::animal2, Required)
      .field("animal3", &level9::animal3, Required)
      .field("animalon1", &level9::animalon1, Required)
      .field("animalon2", &level9::animalon2, Required)
      .field("animalon3", &level9::animalon3, Required)
      .field("bus", &level9::bus, Required)
      .field("count", &level9::count)
      .field("lstpnt", &level9::lstpnt, Required)
      .field("cam1", &level9::cam1, Required)
      .field("cam2", &level9::cam2, Required);
}
FURROW_IMPLEMENT(level9)

// The animals go on in order; a tag touched out of turn does nothing.
void level9::on_trigger_enter(SceneObject& other) {
  if (other.compare_tag("a1") && count == 0) {
    animal1->set_active(false);
    animalon1->set_active(true);
    // The increment comes before the conversion, so the first step logs 1. From then on a1 fails
    // its count test and a2 is the tag that passes.
    log_line(std::to_string(++count));
  }
  if (other.compare_tag("a2") && count == 1) {
    animal2->set_active(false);
    animalon2->set_active(true);
    log_line(std::to_string(++count));
  }
  if (other.compare_tag("a3") && count == 2) {
    animal3->set_active(false);
    animalon3->set_active(true);
    log_line(std::to_string(++count));
    // count is now 3, a value that none of the tests accept, so the bus is handed back once.
    give_control_back(*bus);
    cam2->set_active(false);
    cam1->set_active(true);
    lstpnt->set_active(true);
  }
}

}  // namespace furrow
