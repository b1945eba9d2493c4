#include "ads/TovaloSdk.h"
#include "platform/core/Reflection.h"

namespace furrow {

void register_ads_types() { types().add(TovaloSdk::static_type()); }

}  // namespace furrow
