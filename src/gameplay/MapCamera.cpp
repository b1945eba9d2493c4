/*
 * Copies the target's x and z each update and keeps the camera's own y.
 */
#include "gameplay/MapCamera.h"

#include "platform/core/Reflect.h"

namespace furrow {

void MapCamera::reflect(Reflector<MapCamera>& r) { r.field("Target", &MapCamera::Target); }
FURROW_IMPLEMENT(MapCamera)

void MapCamera::on_update() {
  // With no target the camera stays where it is.
  if (!Target) return;
  Vec3 t = Target->transform().position();
  transform().set_position({t.x, transform().position().y, t.z});
}

}  // namespace furrow
