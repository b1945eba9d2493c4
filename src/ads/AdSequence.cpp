/*
 * Ties the three scene settings to their names; rotation position and first-call flag stay
 * unreflected run state.
 */
#include "ads/AdSequence.h"

namespace furrow {

void AdSequence::reflect(Reflector<AdSequence>& r) {
  r.field("adSequence", &AdSequence::adSequence)
      .field("failOver", &AdSequence::failOver)
      .field("skipFirst", &AdSequence::skipFirst);
}
FURROW_IMPLEMENT(AdSequence)

}  // namespace furrow
