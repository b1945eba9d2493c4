// The rotation pick shared by the three promotion displays (the interstitial,
// the banner and the icon): each completed catalogue download takes the next
// number of the class's rotation and shows the entry carrying it.
#pragma once

#include <string>

#include "promo/CatalogueReader.h"

namespace furrow {

class CanvasGroup;
class Download;

class PromoDisplay : public CatalogueReader {
 public:
  // Every entry taken starts a picture download: a file that gives one number
  // to thousands of games must not start thousands of downloads.
  static constexpr int kMaxEntriesPerNumber = 8;

 protected:
  PromoDisplay();

  // Advances `pickGame` (1, 2, ... countAds, 1, ...) and takes every entry with
  // that number: its text, picture and link, then picked(). An entry whose
  // store link names this game itself is skipped by fetching the catalogue again.
  // NOTE: when every number the rotation reaches is this game itself, the
  // refetching stops after one pass over countAds numbers, with a warning.
  // One walk takes at most kMaxEntriesPerNumber entries (a warning names the rest).
  // `self_matches` counts the successive picks of this game itself; like
  // `pickGame` it is the class's, shared by all its instances.
  void pick_in_rotation(double& pickGame, int& self_matches, const XmlNodeList& games, const char* match_message);
  virtual void picked() = 0;

  // Starts the download routine anew, from a caller outside the rotation.
  void restart_fetch() { start_routine(fetchGames()); }
  // Logs why the picked game's picture did not arrive (the display stays as it is).
  void log_picture_failure(const Download& picture) const;
  // The canvas group on this object (required: it shows and hides the promotion).
  CanvasGroup& canvas_group() const;
  void on_start() override { restart_fetch(); }

  std::string promoText;
  std::string thumbURL;
  std::string link;
};

}  // namespace furrow
