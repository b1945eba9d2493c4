// `furrow promo check FILE|URL`: reads a promotion catalogue or an ads-switch
// list with the game's own readers and says, before the studio publishes it,
// what the game will make of it: every entry (its picture, its link, whether it
// is this game), the order in which the promotions show the next games, what
// the ads switch decides for this game, and every problem found.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace furrow {

class Host;

struct PromoCheckOptions {
  std::string source;    // a file, or an http:// or https:// address
  std::string app_id;    // this game's store id; empty: the build's
  int turns = 0;         // rotation turns to show; 0: one whole round (at most kDefaultTurnsMax)
  bool offline = false;  // pictures are not downloaded (and an address is refused)
  static constexpr int kDefaultTurnsMax = 50;
};

enum class PromoListKind { Catalogue, AdsSwitch };

struct PromoCheckEntry {
  std::size_t place = 0;    // 1-based, in document order
  std::string id;           // the id as written ("" when missing)
  bool id_ok = false;       // a signed 16-bit whole number
  int number = 0;           // the id's value when id_ok
  std::string title;        // promoText (catalogue) or bundleId (ads switch)
  std::string picture;      // "PNG 512x512", "fails", "not checked", "none" (ads switch)
  bool picture_ok = false;  // downloaded and decoded (true when not checked)
  std::string link;         // Link (catalogue) or adsEnabled (ads switch)
  bool link_opens = false;  // the game would hand the link to the system
  bool this_game = false;   // its store id (bundleId) is this game's, exactly
  bool reachable = false;   // the rotation (or the switch's walk) ever takes it
};

// One turn of a display's rotation: a fresh run's start, then each close or tap.
struct PromoTurn {
  std::string numbers;       // the numbers fetched, "4 (this game), 1"
  std::string interstitial;  // what the promo interstitial shows, "#1 Orchard Rush" or "nothing (...)"
  std::string tile;          // what the banner and the icon show
};

struct PromoCheckReport {
  PromoListKind kind = PromoListKind::Catalogue;
  std::string source;
  std::string app_id;
  int count = 3;  // the rotation length the game takes from the file
  bool count_given = false;
  std::vector<PromoCheckEntry> entries;
  std::vector<PromoTurn> turns;  // catalogue only
  std::string switch_result;     // ads switch only: what it decides for this game
  std::vector<std::string> problems;
};

// Checks the text of a catalogue or ads-switch list (pictures are downloaded
// through the host's network unless options.offline).
PromoCheckReport check_promo_list(Host& host, std::string_view text, const PromoCheckOptions& options);
void print_promo_check(const PromoCheckReport& report, std::ostream& out);

// The whole command: reads the file or downloads the address, checks and prints.
// Returns the exit status: 0 no problem, 1 problems, 2 nothing could be read.
int run_promo_check(Host& host, const PromoCheckOptions& options, std::ostream& out, std::ostream& err);

// Outside text made safe and short for a terminal: control characters and bytes
// that are not UTF-8 become '?', and text past max_chars is cut with an ellipsis.
std::string terminal_text(std::string_view text, std::size_t max_chars);

}  // namespace furrow
