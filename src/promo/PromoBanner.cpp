/*
 * Adds the banner's text widget to the fields that reflect_tile registers.
 */
#include "promo/PromoBanner.h"

#include "platform/core/Reflect.h"

namespace furrow {

void PromoBanner::reflect(Reflector<PromoBanner>& r) {
  r.field("bannerText", &PromoBanner::bannerText);
  reflect_tile(r);
}
FURROW_IMPLEMENT(PromoBanner)

}  // namespace furrow
