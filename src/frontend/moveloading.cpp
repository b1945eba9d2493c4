/*
 * Scales the turn by frame time: Speed 90 over a 0.02 s frame turns the icon 1.8 degrees.
 */
#include "frontend/moveloading.h"

#include "platform/core/Reflect.h"
#include "platform/core/Time.h"

namespace furrow {

void moveloading::reflect(Reflector<moveloading>& r) { r.field("Speed", &moveloading::Speed); }
FURROW_IMPLEMENT(moveloading)

void moveloading::on_update() { transform().rotate_local({0, 0, 1}, Speed * time().delta); }

}  // namespace furrow
