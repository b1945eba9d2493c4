/*
 * Answers two kinds of trigger contact, one known by its tag and one by its object name, and keeps
 * no state between them.
 */
#include "gameplay/l1s.h"

#include "platform/core/Reflect.h"
#include "platform/minimap/Minimap.h"

namespace furrow {

void l1s::reflect(Reflector<l1s>& r) {
  r.field("f1", &l1s::f1, Required)
      .field("f2", &l1s::f2, Required)
      .field("ParticlesGrains", &l1s::ParticlesGrains, Required)
      .field("cam1", &l1s::cam1, Required)
      .field("cam2", &l1s::cam2, Required);
}
FURROW_IMPLEMENT(l1s)

// Both tests run, each on its own condition.
void l1s::on_trigger_enter(SceneObject& other) {
  if (other.compare_tag("l1")) {
    other.set_active(false);
    cam1->set_active(false);
    cam2->set_active(true);
    f2->set_active(true);
    // f2 takes the pose f1 has at the moment of contact; f1 itself is neither moved nor hidden
    // here.
    f2->transform().set_position(f1->transform().position());
    f2->transform().set_rotation(f1->transform().rotation());
  }
  if (other.name() == "FieldC") {
    ParticlesGrains->set_active(true);
    // The marker is looked up on the parent of FieldC, not on the touched object.
    other.require_parent().require_component<MinimapMarker>().marker_active = false;
  }
}

}  // namespace furrow
