/*
 * Runs the unloading scene from three trigger tags. "wman" and "Back" each replace a crate on the
 * vehicle with a walker that starts on its path, and "Complete" ends the scene by freeing the
 * vehicles and switching cameras. No step checks that an earlier one has happened, so the order
 * comes from how the volumes are met.
 */
#include "gameplay/fruits1.h"

#include "gameplay/VehicleTerms.h"
#include "platform/core/Reflect.h"
#include "platform/nav/PathFollower.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow {

void fruits1::reflect(Reflector<fruits1>& r) {
  r.field("idle", &fruits1::idle, Required)
      .field("frt2", &fruits1::frt2, Required)
      .field("frt3", &fruits1::frt3, Required)
      .field("bck1", &fruits1::bck1, Required)
      .field("bck2", &fruits1::bck2, Required)
      .field("bck3", &fruits1::bck3, Required)
      .field("s1", &fruits1::s1, Required)
      .field("s2", &fruits1::s2, Required)
      .field("s3", &fruits1::s3, Required)
      .field("s4", &fruits1::s4, Required)
      .field("bus", &fruits1::bus, Required)
      .field("trali", &fruits1::trali, Required)
      .field("cam1", &fruits1::cam1, Required)
      .field("cam2", &fruits1::cam2, Required);
}
FURROW_IMPLEMENT(fruits1)

// NOTE: "Back" is also the tractor's implement tag; an object carrying it reacts
// in both volumes if it touches both.
void fruits1::on_trigger_enter(SceneObject& other) {
  if (other.compare_tag("wman")) {
    // The walker takes over the crate's position before it is shown and before its path starts, so
    // it sets off from the crate.
    frt2->transform().set_position(bck1->transform().position());
    s1->set_active(false);
    s2->set_active(false);
    frt2->set_active(true);
    frt2->require_component<PathFollower>().set_enabled(true);
    bck1->set_active(false);
  }
  // Same hand-over as for "wman", with the second crate, the second walker and the objects s3 and
  // s4.
  if (other.compare_tag("Back")) {
    frt3->transform().set_position(bck2->transform().position());
    s3->set_active(false);
    s4->set_active(false);
    frt3->set_active(true);
    frt3->require_component<PathFollower>().set_enabled(true);
    bck2->set_active(false);
  }
  // Undoes the loader's freeze of the vehicle and its trailer.
  if (other.compare_tag("Complete")) {
    idle->set_active(true);
    bck3->set_active(false);
    give_control_back(*bus);
    // The trailer is released through its rigid body alone, since give_control_back acts only on
    // the object passed to it.
    trali->require_component<RigidBody>().unfreeze();
    cam1->set_active(true);
    cam2->set_active(false);
  }
}

}  // namespace furrow
