/*
 * Binds string names to the fields of the minimap's two behaviours for reflection: the
 * controller's player and range, the marker's flag and colour; nothing is drawn here.
 */
#include "platform/minimap/Minimap.h"

#include "platform/core/Reflect.h"
#include "platform/render/RenderCodecs.h"

namespace furrow {

void MinimapController::reflect(Reflector<MinimapController>& r) {
  r.field("player", &MinimapController::player).field("range", &MinimapController::range);
}
FURROW_IMPLEMENT(MinimapController)

void MinimapMarker::reflect(Reflector<MinimapMarker>& r) {
  r.field("marker_active", &MinimapMarker::marker_active).field("colour", &MinimapMarker::colour);
}
FURROW_IMPLEMENT(MinimapMarker)

}  // namespace furrow
