#include "gameplay/fruits.h"

#include "platform/core/Reflect.h"

namespace furrow {

void fruits::reflect(Reflector<fruits>& r) {
  r.field("frt1", &fruits::frt1)
      .field("frt11", &fruits::frt11)
      .field("frt2", &fruits::frt2)
      .field("frt22", &fruits::frt22)
      .field("frt3", &fruits::frt3)
      .field("frt33", &fruits::frt33)
      .field("bck1", &fruits::bck1)
      .field("bck2", &fruits::bck2)
      .field("bck3", &fruits::bck3)
      .field("s1", &fruits::s1)
      .field("s2", &fruits::s2)
      .field("s3", &fruits::s3)
      .field("s4", &fruits::s4)
      .field("s5", &fruits::s5)
      .field("s6", &fruits::s6);
}
FURROW_IMPLEMENT(fruits)

// A crate goes on the vehicle: its loaded copy appears where the slot is (position only).
void fruits::on_trigger_enter(SceneObject& other) {
  if (other.compare_tag("a1")) {
    bck1->transform().set_position(frt11->transform().position());
    frt1->set_active(false);
    s1->set_active(true);
    s2->set_active(true);
    bck1->set_active(true);
  }
  if (other.compare_tag("a2")) {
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
