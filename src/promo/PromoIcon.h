// The promo icon tile: another of the maker's games, with its picture and a
// line of text, shown once the picture has arrived.
#pragma once

#include "promo/PromoTile.h"

namespace furrow {

class PromoIcon : public PromoTile {
  FURROW_BEHAVIOUR(PromoIcon)

 public:
  Ref<Text> gameName;

  // Rotation number of the last pick, shared by every PromoIcon of the run.
  static inline double pickGame = 0;
  // Successive picks of this game itself, counted over every PromoIcon with the rotation.
  static inline int self_matches = 0;

 protected:
  Ref<Text>& text_widget() override { return gameName; }
  void ProcessGames(const XmlNodeList& games) override {
    pick_in_rotation(pickGame, self_matches, games, "ICON name matched");
  }
  const char* error_prefix() const override { return "ICON ERROR: "; }
};

}  // namespace furrow
