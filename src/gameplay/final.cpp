/*
 * Deactivates "cube" objects on entry; they are hidden, not destroyed by this code.
 */
#include "gameplay/final.h"

#include "platform/core/Reflect.h"

namespace furrow {

void final::reflect(Reflector<final>&) {}
FURROW_IMPLEMENT(final)

void final::on_trigger_enter(SceneObject& other) {
  if (other.compare_tag("cube")) other.set_active(false);
}

}  // namespace furrow
