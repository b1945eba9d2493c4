/*
 * Handles the bus level's two contacts: the arrival point, found by name, and the end volume,
 * found by tag. The arrival freezes the bus on the point, swaps the standing objects for walking
 * animals and changes cameras and effects. Results reach the rest of the game through flags on the
 * shared gameplaycontroller.
 */
#include "gameplay/m5.h"

#include "gameplay/VehicleTerms.h"
#include "gameplay/gameplaycontroller.h"
#include "platform/core/Reflect.h"
#include "platform/minimap/Minimap.h"
#include "platform/nav/PathFollower.h"
#include "platform/render/Renderers.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow {

void m5::reflect(Reflector<m5>& r) {
  r.field("cam1", &m5::cam1, Required)
      .field("cam2", &m5::cam2, Required)
      .field("bus", &m5::bus, Required)
      .field("trali", &m5::trali, Required)
      .field("animal", &m5::animal)
      .field("animalfal", &m5::animalfal)
      .field("effect1", &m5::effect1, Required)
      .field("effect2", &m5::effect2, Required)
      .field("A1", &m5::A1)
      .field("Complete", &m5::Complete);
}
FURROW_IMPLEMENT(m5)

// The arrival decides first; an arrival point that also carries the end tag
// only parks the bus. Unlike the tractor's arrival, the point stays active.
void m5::on_trigger_enter(SceneObject& other) {
  if (other.name() == A1) {
    other.require_component<MeshRenderer>().set_enabled(false);
    effect1->set_active(false);
    cam1->set_active(false);
    cam2->set_active(true);
    take_control_and_freeze(*bus);
    bus->transform().set_rotation(other.transform().rotation());
    bus->transform().set_position(other.transform().position());
    trali->transform().set_rotation(other.transform().rotation());
    // The loop is bounded by animal: with 3 animals, entries 0 to 2 of animalfal are hidden and
    // further ones stay as they are.
    for (int i = 0; i < static_cast<int>(animal.size()); ++i) {
      require_entry(animalfal, i, "animalfal")->set_active(false);
      animal[static_cast<std::size_t>(i)]->set_active(true);
    }
    // The path followers start in a second pass, when every animal is already active.
    for (ObjectRef& a : animal) a->require_component<PathFollower>().set_enabled(true);
    other.require_component<MinimapMarker>().marker_active = false;
    effect2->set_active(true);
    gameplaycontroller::instance->ShowMap = true;
    // The point stays active, so switching its collider off is what keeps the arrival from running
    // again.
    other.require_component<Collider>().set_enabled(false);
  } else if (other.tag() == Complete) {
    gameplaycontroller::instance->MissionCompete = true;
  }
}

}  // namespace furrow
