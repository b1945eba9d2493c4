// The promo banner strip: another of the maker's games, with its picture and a
// line of text, shown once the picture has arrived.
#pragma once

#include "promo/PromoTile.h"

namespace furrow {

class PromoBanner : public PromoTile {
  FURROW_BEHAVIOUR(PromoBanner)

 public:
  Ref<Text> bannerText;

  // Rotation number of the last pick, shared by every PromoBanner of the run.
  static inline double pickGame = 0;
  // Successive picks of this game itself, counted over every PromoBanner with the rotation.
  static inline int self_matches = 0;

 protected:
  Ref<Text>& text_widget() override { return bannerText; }
  void ProcessGames(const XmlNodeList& games) override {
    pick_in_rotation(pickGame, self_matches, games, "kindra icon name matched");
  }
  const char* error_prefix() const override { return "Kindra icon ERROR: "; }
};

}  // namespace furrow
