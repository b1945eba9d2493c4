// The house interstitial: a full-screen promotion of another of the maker's
// games, shown when the ad manager asks for it.
#pragma once

#include "platform/core/Behaviour.h"

namespace furrow {

class CrossPromo : public Behaviour {
  FURROW_BEHAVIOUR(CrossPromo)

 public:
  // Shows the panel if a picture is ready.
  void showKindraAds();
  void goPromoGame();
  void closePromoGame();
  void requestKindraAds();
};

}  // namespace furrow
