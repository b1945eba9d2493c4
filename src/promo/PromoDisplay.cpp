/*
 * Picks the promotions to show from a catalogue by a rotating number and hands each to the
 * subclass through picked(). An entry that links to this game ends the walk and fetches again,
 * which moves the rotation on. The counter and the tally of such entries belong to the caller and
 * come by reference, so they last from one fetch to the next.
 */
#include "promo/PromoDisplay.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/net/Http.h"
#include "platform/ui/Widgets.h"

namespace furrow {

PromoDisplay::PromoDisplay() : CatalogueReader(Server::Promotion, "/Int_Tovalo_Apple.xml", "/Int_Tovalo_Google.xml") {}

void PromoDisplay::pick_in_rotation(double& pickGame, int& self_matches, const XmlNodeList& games,
                                    const char* match_message) {
  // With countAds 3 the numbers run 1, 2, 3, 1. A counter left above a count that has since shrunk
  // also returns to 1.
  pickGame = pickGame < countAds ? pickGame + 1 : 1;
  const std::string& self = world().app().app_id();
  std::size_t place = 0;
  int taken = 0;
  for (const XmlNode& game : games) {
    ++place;
    if (entry_id(game, "game", place) != pickGame) continue;
    // The ninth match ends the walk; the eight already picked stay.
    if (++taken > kMaxEntriesPerNumber) {
      log_warning("PROMO", type().name + " on '" + object().path() + "': " + catalogue_address() + ": more than " +
                               std::to_string(kMaxEntriesPerNumber) + " games carry number " +
                               std::to_string(static_cast<int>(pickGame)) + "; game element " + std::to_string(place) +
                               " and later ones are not taken");
      return;
    }
    promoText = entry_text(game, "promoText", place);
    // The length is taken before cut_for_screen shortens the text, so the warning gives the full
    // size.
    if (const std::size_t length = promoText.size(); cut_for_screen(promoText))
      log_warning("PROMO", type().name + " on '" + object().path() + "': " + catalogue_address() + ": game element " +
                               std::to_string(place) + ": its promoText of " + std::to_string(length) +
                               " bytes is cut to " + std::to_string(kMaxShownCharacters) + " characters");
    thumbURL = entry_text(game, "thumbURL", place);
    link = entry_text(game, "Link", place);
    if (is_this_game(link, self)) {
      log_line(match_message);
      // With countAds 3, the first two successive matches fetch again and the third stops. The
      // floor of 1 makes a count of 0 stop at the first.
      if (++self_matches < std::max(countAds, 1)) {
        start_routine(fetchGames());
      } else {
        self_matches = 0;
        log_warning("PROMO", type().name + " on '" + object().path() +
                                 "': every game the rotation reaches is this game itself; nothing else to promote");
      }
      return;
    }
    // Another game breaks the run, so only unbroken matches count towards the limit.
    self_matches = 0;
    picked();
  }
}

void PromoDisplay::log_picture_failure(const Download& picture) const {
  log_error("PROMO", type().name + " on '" + object().path() + "': picture '" + picture.url().substr(0, 200) +
                         "' not shown: " + picture.error());
}

CanvasGroup& PromoDisplay::canvas_group() const {
  CanvasGroup* g = object().get_component<CanvasGroup>();
  if (!g) throw MissingReference(type().name + " on '" + object().path() + "' needs a CanvasGroup on its object");
  return *g;
}

}  // namespace furrow
