/*
 * Adds the static type descriptions of four promo components to the type registry, where a scene's
 * class names are looked up.
 */
#include "platform/core/Reflection.h"
#include "promo/CrossPromo.h"
#include "promo/MerrowServerAds.h"
#include "promo/PromoBanner.h"
#include "promo/PromoIcon.h"

namespace furrow {

void register_promo_types() {
  for (const TypeInfo* t : {&CrossPromo::static_type(), &PromoBanner::static_type(), &PromoIcon::static_type(),
                            &MerrowServerAds::static_type()})
    types().add(*t);
}

}  // namespace furrow
