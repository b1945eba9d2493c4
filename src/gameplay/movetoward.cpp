/*
 * Moves its object toward the target on each update and copies the target's rotation in full,
 * without turning gradually.
 */
#include "gameplay/movetoward.h"

#include "platform/core/Reflect.h"
#include "platform/core/Time.h"

namespace furrow {

void movetoward::reflect(Reflector<movetoward>& r) { r.field("target", &movetoward::target, Required); }
FURROW_IMPLEMENT(movetoward)

void movetoward::on_update() {
  Transform& goal = target->transform();
  // At speed 3 and a frame of 0.02 s, the step is at most 0.06 units.
  transform().set_position(move_towards(transform().position(), goal.position(), speed * time().delta));
  transform().set_rotation(goal.rotation());
}

}  // namespace furrow
