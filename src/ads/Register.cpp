#include "platform/core/Reflection.h"

namespace furrow {

void register_ads_types() {}

}  // namespace furrow
