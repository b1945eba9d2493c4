// NOTE: the surface the ad manager calls; the catalogue and panel come with the promotion work.
#include "promo/CrossPromo.h"

#include "platform/core/Reflect.h"

namespace furrow {

void CrossPromo::reflect(Reflector<CrossPromo>& r) {
  r.operation("showKindraAds", &CrossPromo::showKindraAds)
      .operation("goPromoGame", &CrossPromo::goPromoGame)
      .operation("closePromoGame", &CrossPromo::closePromoGame)
      .operation("requestKindraAds", &CrossPromo::requestKindraAds);
}
FURROW_IMPLEMENT(CrossPromo)

void CrossPromo::showKindraAds() {}
void CrossPromo::goPromoGame() {}
void CrossPromo::closePromoGame() {}
void CrossPromo::requestKindraAds() {}

}  // namespace furrow
