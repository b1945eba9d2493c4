#include "platform/core/Reflection.h"
#include "promo/CrossPromo.h"

namespace furrow {

void register_promo_types() { types().add(CrossPromo::static_type()); }

}  // namespace furrow
