/*
 * Handles three crates, one per tag "a1" to "a3", with the same steps for each: place the loaded
 * copy, hide the original, then show the copy and two further objects. The three branches share no
 * state and keep no count, so the crates can be loaded in any order.
 */
#include "gameplay/fruits.h"

#include "platform/core/Reflect.h"

namespace furrow {

void fruits::reflect(Reflector<fruits>& r) {
  r.field("frt1", &fruits::frt1, Required)
      .field("frt11", &fruits::frt11, Required)
      .field("frt2", &fruits::frt2, Required)
      .field("frt22", &fruits::frt22, Required)
      .field("frt3", &fruits::frt3, Required)
      .field("frt33", &fruits::frt33, Required)
      .field("bck1", &fruits::bck1, Required)
      .field("bck2", &fruits::bck2, Required)
      .field("bck3", &fruits::bck3, Required)
      .field("s1", &fruits::s1, Required)
      .field("s2", &fruits::s2, Required)
      .field("s3", &fruits::s3, Required)
      .field("s4", &fruits::s4, Required)
      .field("s5", &fruits::s5, Required)
      .field("s6", &fruits::s6, Required);
}
FURROW_IMPLEMENT(fruits)

// A crate goes on the vehicle: its loaded copy appears where the slot is (position only).
void fruits::on_trigger_enter(SceneObject& other) {
  // A repeated "a1" entry runs all of this again, so bck1 jumps back to wherever frt11 is at that
  // moment.
  if (other.compare_tag("a1")) {
    bck1->transform().set_position(frt11->transform().position());
    frt1->set_active(false);
    s1->set_active(true);
    s2->set_active(true);
    bck1->set_active(true);
  }
  if (other.compare_tag("a2")) {
    // The copy is placed while the original is still shown, and activated last, so it first
    // appears already in its slot.
    bck2->transform().set_position(frt22->transform().position());
    frt2->set_active(false);
    s3->set_active(true);
    s4->set_active(true);
    bck2->set_active(true);
  }
  if (other.compare_tag("a3")) {
    bck3->transform().set_position(frt33->transform().position());
    frt3->set_active(false);
    s5->set_active(true);
    s6->set_active(true);
    bck3->set_active(true);
  }
}

}  // namespace furrow
