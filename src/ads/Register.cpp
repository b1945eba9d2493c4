/*
 * Adds the five ad classes to the type registry, so that scene files can name them; a new class
 * needs its own entry here.
 */
#include "ads/AdMobNativeAdvance.h"
#include "ads/AdSequence.h"
#include "ads/StartAppBackPlugin.h"
#include "ads/StartAppBannerPlugin.h"
#include "ads/TovaloSdk.h"
#include "platform/core/Reflection.h"

namespace furrow {

void register_ads_types() {
  for (const TypeInfo* t : {&TovaloSdk::static_type(), &AdSequence::static_type(), &AdMobNativeAdvance::static_type(),
                            &StartAppBannerPlugin::static_type(), &StartAppBackPlugin::static_type()})
    types().add(*t);
}

}  // namespace furrow
