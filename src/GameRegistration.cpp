#include "Registration.h"

namespace furrow {

// Each game folder lists its own classes.
void register_gameplay_types();
void register_frontend_types();
void register_ads_types();
void register_promo_types();

void register_game_types() {
  register_gameplay_types();
  register_frontend_types();
  register_ads_types();
  register_promo_types();
}

}  // namespace furrow
