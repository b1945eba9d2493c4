/*
 * Hides man1 and shows man2 when an object tagged wman enters; a repeated contact sets the same
 * states again.
 */
#include "gameplay/manscollider.h"

#include "platform/core/Reflect.h"

namespace furrow {

void manscollider::reflect(Reflector<manscollider>& r) {
  r.field("man1", &manscollider::man1, Required).field("man2", &manscollider::man2, Required);
}
FURROW_IMPLEMENT(manscollider)

void manscollider::on_trigger_enter(SceneObject& other) {
  if (!other.compare_tag("wman")) return;
  man1->set_active(false);
  man2->set_active(true);
}

}  // namespace furrow
