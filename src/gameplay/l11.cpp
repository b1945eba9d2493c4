/*
 * Answers three contact tags, a1 to a3: each hides one frt object and shows the thrw object that
 * goes with it. Nothing is remembered between contacts, so the tags work in any order and a repeat
 * sets the same states again.
 */
#include "gameplay/l11.h"

#include "platform/core/Reflect.h"

namespace furrow {

void l11::reflect(Reflector<l11>& r) {
  r.field("frt1", &l11::frt1, Required)
      .field("frt2", &l11::frt2, Required)
      .field("frt3", &l11::frt3, Required)
      .field("thrw", &l11::thrw, Required)
      .field("thrw2", &l11::thrw2, Required)
      .field("thrw3", &l11::thrw3, Required);
}
FURROW_IMPLEMENT(l11)

void l11::on_trigger_enter(SceneObject& other) {
  if (other.compare_tag("a1")) {
    frt1->set_active(false);
    thrw->set_active(true);
  }
  if (other.compare_tag("a2")) {
    frt2->set_active(false);
    thrw2->set_active(true);
  }
  if (other.compare_tag("a3")) {
    frt3->set_active(false);
    thrw3->set_active(true);
  }
}

}  // namespace furrow
