/*
 * Registers the icon's `gameName` field, then lets reflect_tile register its own.
 */
#include "promo/PromoIcon.h"

#include "platform/core/Reflect.h"

namespace furrow {

void PromoIcon::reflect(Reflector<PromoIcon>& r) {
  r.field("gameName", &PromoIcon::gameName);
  reflect_tile(r);
}
FURROW_IMPLEMENT(PromoIcon)

}  // namespace furrow
