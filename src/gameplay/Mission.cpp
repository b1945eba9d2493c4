/*
 * Lists a level record's three fields for reflection and holds no behaviour.
 */
#include "gameplay/Mission.h"

namespace furrow {

void Mission::reflect(Reflector<Mission>& r) {
  r.field("time", &Mission::time).field("targetValue", &Mission::targetValue).field("isSliderOn", &Mission::isSliderOn);
}
FURROW_IMPLEMENT(Mission)

}  // namespace furrow
