// The house interstitial: a full-screen promotion of another of the maker's
// games. It loads itself (catalogue, pick, picture) and waits hidden until the
// ad manager asks it to show; closing or tapping through prepares the next game.
//
// Layout: this object carries a CanvasGroup, its parent the Canvas; the title
// text and the picture lie in the panel ("_t8t_title", "_promo512" when the
// fields are not set).
#pragma once

#include <memory>

#include "platform/ui/Widgets.h"
#include "promo/PromoDisplay.h"

namespace furrow {

class Download;

class CrossPromo : public PromoDisplay {
  FURROW_BEHAVIOUR(CrossPromo)

 public:
  // Shows the panel if a game with its picture is ready; before the first
  // catalogue, nothing.
  void showKindraAds() { show_if_ready(); }
  // The same, telling whether the panel is up: a game whose picture failed or
  // has not arrived has nothing to show ("no ads available").
  bool show_if_ready();
  // A game has been picked and its picture has arrived whole.
  bool ready() const;
  // Opens the picked game's store page, then closes.
  void goPromoGame();
  // Hides the panel and fetches the catalogue again for the next game.
  void closePromoGame();
  void requestKindraAds();

  Ref<Text> txtTitle;
  Ref<Image> imgPromo512;

  // Rotation number of the last pick, shared by every CrossPromo of the run.
  static inline double pickGame = 0;
  // Successive picks of this game itself, counted over every CrossPromo with the rotation.
  static inline int self_matches = 0;

 protected:
  void prepare_fetch() override;
  void ProcessGames(const XmlNodeList& games) override;
  void picked() override;
  void fetch_completed() override { network = true; }
  const char* error_prefix() const override { return "Kindra Interstitial ERROR: "; }

 private:
  Routine setThumb();
  void raise_canvas();

  std::shared_ptr<Download> www;
  Ref<Canvas> thisCanv;
  bool network = false;
};

}  // namespace furrow
