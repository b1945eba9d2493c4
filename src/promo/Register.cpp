#include "platform/core/Reflection.h"

namespace furrow {

void register_promo_types() {}

}  // namespace furrow
