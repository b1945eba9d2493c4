/*
 * Checks a promotion list by replaying what the game would do with it. run_promo_check gets the
 * text from an address or a file, check_promo_list hands it to a Checker that fills one report,
 * and print_promo_check writes that report as a table with its problems. The checker parses the
 * XML, reads the counts, decides which of two kinds of list it has and follows that kind's walk
 * over the entries; for a catalogue it also judges the pictures and simulates turns. These steps
 * share the report and the place of the first unreadable id, so later ones depend on earlier ones.
 */
#include "PromoCheck.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <thread>

#include "Host.h"
#include "platform/core/App.h"
#include "platform/core/Files.h"
#include "platform/net/Http.h"
#include "platform/net/Xml.h"
#include "platform/picture/Picture.h"
#include "promo/CatalogueReader.h"
#include "promo/MerrowServerAds.h"
#include "promo/PromoDisplay.h"

namespace furrow {

namespace {

// Means "no entry" or "no broken entry". As the largest value it also makes a test such as place
// >= stop_place_ false while nothing is broken.
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// Only the characters of s are lowered, so the prefix must be given in lower case.
bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
           return a == std::tolower(static_cast<unsigned char>(b));
         });
}

bool is_address(std::string_view s) { return starts_with_nocase(s, "http://") || starts_with_nocase(s, "https://"); }

// Quoted text comes from the list itself, so it is cut to 80 characters and stripped of control
// characters before it enters a message.
std::string in_quotes(std::string_view s) { return "'" + terminal_text(s, 80) + "'"; }

std::string element(std::size_t place) { return "game element " + std::to_string(place); }

std::size_t line_of(std::string_view text, std::size_t offset) {
  return 1 +
         static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// "a, b and c"
std::string listed(const std::vector<std::size_t>& places) {
  std::string s;
  for (std::size_t i = 0; i < places.size(); ++i) {
    // The last item is joined with "and", the ones before it with commas: 2, 5, 7 becomes "2, 5
    // and 7", and a pair has no comma.
    if (i > 0) s += i + 1 == places.size() ? " and " : ", ";
    s += std::to_string(places[i]);
  }
  return s;
}

// Runs the game's frames until every download has been delivered (each has its own time limits).
void wait_for(Host& host, const std::vector<std::shared_ptr<Download>>& downloads) {
  auto all_done = [&] {
    return std::all_of(downloads.begin(), downloads.end(), [](const auto& d) { return d->is_done(); });
  };
  // Downloads are delivered by the host's frames, so sleeping without stepping would wait forever.
  while (!all_done()) {
    host.step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

struct PictureResult {
  std::string shown;  // "PNG 512x512" or "fails"
  std::string why;    // empty when it decodes
};

// Downloads every picture address once and decodes it as the displays would,
// a few at a time (a small server refuses a crowd of connections, and a long
// catalogue must never hold many bodies at once).
std::map<std::string, PictureResult> check_pictures(Host& host, const std::vector<std::string>& urls) {
  constexpr std::size_t kAtOnce = 4;
  std::map<std::string, PictureResult> results;
  const std::size_t max_pixels = host.net().limits().max_picture_pixels;
  // Turns a finished download into its result. The pixel limit is the network system's own. An
  // empty why is what apply_pictures later takes as success, so both failures must fill it in.
  auto finish = [&](const Download& d) {
    PictureResult& r = results[d.url()];
    if (d.failed()) {
      r = {"fails", "does not download: " + d.error()};
      return;
    }
    std::string why;
    const std::string& body = d.text();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(body.data());
    auto picture = decode_picture(bytes, body.size(), why, max_pixels);
    if (!picture) r = {"fails", "does not decode: " + why};
    else
      r = {std::string(picture_format(bytes, body.size())) + " " + std::to_string(picture->width) + "x" +
               std::to_string(picture->height),
           ""};
  };
  std::vector<std::shared_ptr<Download>> running;
  std::size_t next = 0;
  while (next < urls.size() || !running.empty()) {
    while (running.size() < kAtOnce && next < urls.size()) {
      const std::string& url = urls[next++];
      // The emplace both reserves the result and detects a repeated address, which is then not
      // downloaded again; entries that share a picture share one result.
      if (results.emplace(url, PictureResult{}).second) running.push_back(http_get(host.world(), url));
    }
    // The loop above stops short of four only when the addresses have run out, so an empty list
    // here means that what was left were repeats.
    if (running.empty()) break;
    host.step();  // delivers what has arrived
    // Unfinished downloads move to the front and finished ones to the back. The finished ones are
    // read and then erased, which frees their bodies before new downloads start.
    auto done = std::partition(running.begin(), running.end(), [](const auto& d) { return !d->is_done(); });
    for (auto it = done; it != running.end(); ++it) finish(**it);
    running.erase(done, running.end());
    if (!running.empty()) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return results;
}

// Ranges of numbers, "4" or "4 to 9 (6 numbers)".
std::vector<std::string> ranges(const std::vector<int>& numbers) {
  std::vector<std::string> out;
  // Needs ascending numbers without repeats. From 4, 5, 6 and 9 the first pass stretches j to the
  // 6 and yields "numbers 4 to 6 of the rotation (3 numbers) have"; the next pass starts at 9 and
  // yields "number 9 of the rotation has". The caller completes the sentence.
  for (std::size_t i = 0; i < numbers.size();) {
    std::size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    if (i == j) out.push_back("number " + std::to_string(numbers[i]) + " of the rotation has");
    else
      out.push_back("numbers " + std::to_string(numbers[i]) + " to " + std::to_string(numbers[j]) +
                    " of the rotation (" + std::to_string(j - i + 1) + " numbers) have");
    i = j + 1;
  }
  return out;
}

// Holds the state of one check and adds to it as it goes, so an instance serves a single run. It
// keeps references to the host, the options and the report, which must outlive it.
class Checker {
 public:
  Checker(Host& host, const PromoCheckOptions& options, PromoCheckReport& r) : host_(host), o_(options), r_(r) {}

  void run(std::string_view text) {
    // Reported without stopping: the parser below still gets the text and decides by itself
    // whether the document can be read.
    if (std::size_t at = text.find("<!DOCTYPE"); at != std::string_view::npos)
      problem("line " + std::to_string(line_of(text, at)) +
              ": a document type declaration: the game does not read one, so its entities are never expanded; "
              "publish the file without it");
    XmlDocument doc = XmlDocument::parse(text);
    if (!doc.ok()) {
      problem("not an XML document (" + doc.error() + "): every fetch stops here, nothing is ever shown");
      return;
    }
    if (doc.select("games").empty()) {
      problem("the root element is not <games>: the game finds no entries in the file");
      return;
    }
    // The counts come before the entries because the rotation length and the ads-switch walk both
    // depend on them, and an unreadable count ends every fetch before any entry.
    read_counts(doc.select("games/count"));
    XmlNodeList games = doc.select("games/game");
    if (games.empty()) problem("no <game> entries under <games>: nothing to show");
    // The kind must be set before the entries are read, since read_id words its message by it. An
    // empty list counts as a catalogue, so its turns are still simulated and show nothing.
    r_.kind = kind_of(games);
    if (r_.kind == PromoListKind::Catalogue) read_catalogue(games);
    else read_switch(games);
  }

 private:
  void problem(std::string text) { r_.problems.push_back(std::move(text)); }

  // Each readable count overwrites the one before, so the last wins. The first unreadable one sets
  // count_breaks_ and ends the reading, which leaves the remaining checks on the counts unsaid.
  void read_counts(const XmlNodeList& counts) {
    std::size_t place = 0;
    for (const XmlNode& c : counts) {
      try {
        r_.count = entry_id(c, "count", ++place);
        r_.count_given = true;
      } catch (const CatalogueError& e) {
        // The game reads the counts before the games: the fetch stops before any entry.
        problem(std::string(e.what()) + ": every fetch stops here, no entry is ever read");
        count_breaks_ = true;
        return;
      }
    }
    if (counts.size() > 1)
      problem(std::to_string(counts.size()) + " count elements: the game takes the last one (" +
              std::to_string(r_.count) + ")");
    if (r_.count_given && r_.count < 1)
      problem("count " + std::to_string(r_.count) + " is below 1: every turn takes number 1");
  }

  // Looks at all entries together: one promotion field anywhere makes the whole list a catalogue,
  // even beside ads fields. A list with neither sort of field is a catalogue too.
  static PromoListKind kind_of(const XmlNodeList& games) {
    bool promo = false, ads_switch = false;
    for (const XmlNode& g : games) {
      promo = promo || g.child("promoText") || g.child("thumbURL") || g.child("Link");
      ads_switch = ads_switch || g.child("bundleId") || g.child("adsEnabled");
    }
    return ads_switch && !promo ? PromoListKind::AdsSwitch : PromoListKind::Catalogue;
  }

  // The id of every entry, as the game's walk reads it: the first one it cannot
  // read stops every fetch there.
  PromoCheckEntry read_id(const XmlNode& game, std::size_t place) {
    PromoCheckEntry e;
    e.place = place;
    e.id = game.attribute("id").value_or("");
    try {
      e.number = entry_id(game, "game", place);
      e.id_ok = true;
    } catch (const CatalogueError& ex) {
      // Only the first unreadable id stops the walk, so only it gets the message about the
      // consequences. Later ones are still reported, so that one check shows them all.
      if (stop_place_ == kNone) {
        stop_place_ = place;
        problem(std::string(ex.what()) +
                ": every fetch stops at this entry, so it and the entries after it are never " +
                (r_.kind == PromoListKind::Catalogue ? "shown" : "examined"));
      } else {
        problem(ex.what());
      }
    }
    return e;
  }

  // The text of a child the game reads, or nothing (with the problem said).
  std::optional<std::string> child_text(const XmlNode& game, std::size_t place, const char* child, const char* when) {
    try {
      return entry_text(game, child, place);
    } catch (const CatalogueError& ex) {
      // The caller supplies the consequence, because a missing child stops a catalogue fetch and
      // the ads-switch walk in different ways.
      problem(std::string(ex.what()) + ": " + when);
      return std::nullopt;
    }
  }

  // ---- the promotion catalogue ----

  void read_catalogue(const XmlNodeList& games) {
    const char* stops = "a fetch that picks it stops there";
    std::vector<std::string> picture_urls;
    std::size_t place = 0;
    for (const XmlNode& game : games) {
      PromoCheckEntry e = read_id(game, ++place);
      std::optional<std::string> text = child_text(game, place, "promoText", stops);
      std::optional<std::string> thumb = child_text(game, place, "thumbURL", stops);
      std::optional<std::string> link = child_text(game, place, "Link", stops);
      complete_.push_back(text && thumb && link);
      e.title = text.value_or("");
      e.link = link.value_or("");
      thumbs_.push_back(thumb.value_or(""));
      if (link) {
        // An empty link and a refused one are reported apart, and a missing link has already been
        // reported by child_text.
        e.link_opens = is_openable_url(*link);
        e.this_game = !r_.app_id.empty() && is_this_game(*link, r_.app_id);
        if (link->empty()) problem(element(place) + ": the link is empty: a tap on the promotion opens nothing");
        else if (!e.link_opens)
          problem(element(place) + ": link " + in_quotes(*link) +
                  " is refused: the game opens only http, https and store addresses");
      }
      if (thumb && !o_.offline) picture_urls.push_back(*thumb);
      r_.entries.push_back(std::move(e));
    }
    if (o_.offline) check_picture_addresses();
    else apply_pictures(check_pictures(host_, picture_urls));
    check_rotation();
    check_same_games();
    simulate_turns();
  }

  // Without the network: the addresses the download would refuse.
  void check_picture_addresses() {
    const std::size_t max_length = host_.net().limits().max_url_length;
    for (std::size_t i = 0; i < r_.entries.size(); ++i) {
      PromoCheckEntry& e = r_.entries[i];
      e.picture = "not checked";
      // Unchecked pictures count as arriving, so an offline simulation shows what the turns would
      // hold if the downloads worked.
      e.picture_ok = true;
      // An entry that lacks one of its three texts stops a fetch that picks it, so its picture
      // address is not judged.
      if (!complete_[i]) continue;
      if (std::string why = refuse_download_url(thumbs_[i], max_length); !why.empty()) {
        e.picture = "fails";
        e.picture_ok = false;
        problem(element(e.place) + ": picture " + in_quotes(thumbs_[i]) + " is refused: " + why);
      }
    }
  }

  void apply_pictures(const std::map<std::string, PictureResult>& pictures) {
    for (std::size_t i = 0; i < r_.entries.size(); ++i) {
      PromoCheckEntry& e = r_.entries[i];
      // An incomplete entry is treated as having no picture even if its address was downloaded.
      auto it = complete_[i] ? pictures.find(thumbs_[i]) : pictures.end();
      if (it == pictures.end()) {
        e.picture = "none";
        continue;
      }
      e.picture = it->second.shown;
      e.picture_ok = it->second.why.empty();
      if (!e.picture_ok) problem(element(e.place) + ": picture " + in_quotes(thumbs_[i]) + " " + it->second.why);
    }
  }

  // A count below 1 still gives a rotation of one number, in step with the message in read_counts.
  int rotation_length() const { return std::max(r_.count, 1); }

  // Which entries the rotation ever takes, and which numbers take none.
  void check_rotation() {
    const int length = rotation_length();
    std::map<int, std::vector<std::size_t>> by_number;
    for (std::size_t i = 0; i < r_.entries.size(); ++i) {
      PromoCheckEntry& e = r_.entries[i];
      // Entries at or after the first unreadable id are out of the walk's reach, and an unreadable
      // count puts every entry out of reach.
      if (count_breaks_ || e.place >= stop_place_ || !e.id_ok) continue;
      if (e.number < 1 || e.number > length) {
        problem(element(e.place) + ": number " + std::to_string(e.number) + " is outside the rotation 1 to " +
                std::to_string(length) + ": never shown");
        continue;
      }
      std::vector<std::size_t>& same = by_number[e.number];
      // The entry joins the list before the limit is tested, so entries over the limit stay in it
      // with reachable false. The message about shared numbers names them, and fetch() has to skip
      // them.
      same.push_back(i);
      if (same.size() > static_cast<std::size_t>(PromoDisplay::kMaxEntriesPerNumber)) {
        problem(element(e.place) + ": more than " + std::to_string(PromoDisplay::kMaxEntriesPerNumber) +
                " games carry number " + std::to_string(e.number) + ": this one is never taken");
        continue;
      }
      e.reachable = true;
      if (e.this_game)
        problem(element(e.place) + " is this game itself (its link names " + r_.app_id +
                "): the rotation skips it by fetching the catalogue again");
    }
    for (const auto& [number, indices] : by_number) {
      if (indices.size() < 2) continue;
      std::vector<std::size_t> places;
      for (std::size_t i : indices) places.push_back(r_.entries[i].place);
      problem("number " + std::to_string(number) + " is carried by game elements " + listed(places) +
              ": a fetch of it takes each in turn and the display ends on the last");
    }
    // Without a readable count there is no rotation to have holes in. by_number_ stays empty then,
    // which fetch() allows for by returning before it looks there.
    if (count_breaks_) return;
    std::vector<int> holes;
    for (int n = 1; n <= length; ++n)
      if (!by_number.count(n)) holes.push_back(n);
    for (const std::string& r : ranges(holes)) problem(r + " no game: that turn shows nothing");
    by_number_ = std::move(by_number);
  }

  // Two entries that promote one game (the same store id, or the same link).
  void check_same_games() {
    // Groups by store id where the link has one, so two differently written links to one store
    // page meet; otherwise the whole link is the key. Unreachable entries take part as well.
    std::map<std::string, std::vector<std::size_t>> by_game;
    for (const PromoCheckEntry& e : r_.entries) {
      if (e.link.empty()) continue;
      std::string id(link_store_id(e.link));
      by_game[id.empty() ? e.link : id].push_back(e.place);
    }
    for (const auto& [game, places] : by_game)
      if (places.size() > 1)
        problem("game elements " + listed(places) + " promote the same game (" + in_quotes(game) + ")");
  }

  // What one fetch of a number does: the entries it picks, whether it met this
  // game (and fetched again) and whether the walk stopped on a broken entry.
  struct Fetch {
    std::vector<std::size_t> picks;
    bool this_game = false;
    bool stopped = false;
  };

  // Replays one walk from what check_rotation stored, in document order. Picks made before a stop
  // are kept: with ids 1 and 2 followed by an unreadable one, fetch(1) returns the first entry as
  // a pick and stopped as true.
  Fetch fetch(int number) const {
    Fetch f;
    if (count_breaks_) {
      f.stopped = true;
      return f;
    }
    auto it = by_number_.find(number);
    if (it != by_number_.end()) {
      for (std::size_t i : it->second) {
        const PromoCheckEntry& e = r_.entries[i];
        if (!e.reachable) continue;
        // The display reads all three texts of a picked entry, so a missing one ends the walk
        // here, after any earlier picks.
        if (!complete_[i]) {
          f.stopped = true;
          return f;
        }
        if (e.this_game) {
          f.this_game = true;
          return f;  // the walk ends here, before any broken entry later on
        }
        f.picks.push_back(i);
      }
    }
    // A walk that was not cut short goes on through the whole list, so a broken id anywhere in it
    // still ends the fetch in failure.
    f.stopped = stop_place_ != kNone;
    return f;
  }

  std::string shown(std::size_t i) const {
    return "#" + std::to_string(r_.entries[i].place) + " " + terminal_text(r_.entries[i].title, 40);
  }

  // The displays of a fresh run, turn by turn: the interstitial and the tiles
  // (banner and icon, which follow one rule with a counter each) start at 0.
  void simulate_turns() {
    const int length = rotation_length();
    int turns = o_.turns > 0 ? o_.turns : std::min(length, PromoCheckOptions::kDefaultTurnsMax);
    // pick, network and www live across turns, as a display's memory does, while the tile is
    // worked out afresh for each turn.
    int pick = 0;
    bool network = false;     // the interstitial has read a catalogue without failure
    std::size_t www = kNone;  // the entry whose picture the interstitial holds
    for (int t = 0; t < turns; ++t) {
      PromoTurn turn;
      // The banner and the icon show the latest pick of this turn whose picture arrives.
      std::optional<std::size_t> tile;
      bool picture_failed = false;
      std::string none = "nothing";
      bool any_pick = false;
      for (int self_matches = 0;;) {
        // Steps before fetching, so a fresh run starts at number 1; with a length of 3 the picks
        // run 1, 2, 3, 1.
        pick = pick < length ? pick + 1 : 1;
        Fetch f = fetch(pick);
        turn.numbers += (turn.numbers.empty() ? "" : ", ") + std::to_string(pick);
        for (std::size_t i : f.picks) {
          // A failed picture leaves an earlier good one of the same turn in the tile, whereas www
          // moves to the last pick whatever its picture does.
          if (r_.entries[i].picture_ok) tile = i;
          picture_failed = picture_failed || !r_.entries[i].picture_ok;
          www = i;
          any_pick = true;
        }
        // One fetch without a stop is enough for the rest of the run. If the list has a broken id,
        // fetches end in a stop unless they meet this game first, so the interstitial can stay
        // empty while the tiles show their picks.
        if (!f.stopped) network = true;
        if (f.stopped && f.picks.empty())
          none = count_breaks_ || stop_place_ != kNone ? "nothing (the fetch stops on a broken entry)"
                                                       : "nothing (the fetch stops on the picked entry)";
        else if (f.picks.empty() && !f.this_game) none = "nothing (no game has number " + std::to_string(pick) + ")";
        if (!f.this_game) break;
        turn.numbers += " (this game)";
        // Bounds the refetching. With a count of 2 and both numbers leading to this game, the turn
        // reads "1 (this game), 2 (this game)" and ends there instead of circling.
        if (++self_matches >= length) {
          none = "nothing (every number is this game)";
          break;
        }
      }
      if (tile) turn.tile = shown(*tile);
      else if (picture_failed) turn.tile = "nothing (its picture fails)";
      else turn.tile = none;
      // The interstitial keeps its last picture, so a turn without a pick shows the old entry,
      // marked "again".
      if (!network || www == kNone) turn.interstitial = "nothing";
      else if (!r_.entries[www].picture_ok) turn.interstitial = "nothing (its picture fails)";
      else turn.interstitial = shown(www) + (any_pick ? "" : " again");
      r_.turns.push_back(std::move(turn));
    }
  }

  // ---- the ads-switch list ----

  void read_switch(const XmlNodeList& games) {
    const int count = r_.count;
    std::map<std::string, std::vector<std::size_t>> by_bundle;
    bool decided = false;
    bool stopped = count_breaks_;  // the walk stopped on an entry it could not read
    std::size_t place = 0;
    for (const XmlNode& game : games) {
      PromoCheckEntry e = read_id(game, ++place);
      e.picture = "none";
      stopped = stopped || place >= stop_place_;
      // The walk's counter moves on with every entry and stops at the count.
      const int compared = std::max(0, std::min(static_cast<int>(std::min<std::size_t>(place, 32767)), count));
      // With a count of 3, the fourth entry is still compared with 3, so an id of 3 is found there
      // and an id of 4 is not.
      e.reachable = e.id_ok && e.number == compared && !stopped;
      // Only a reached entry is read as the game reads it, with a missing bundleId reported. For
      // the others the text is taken as it stands, so bundle is empty-handed only where the walk
      // really stops.
      std::optional<std::string> bundle =
          e.reachable ? child_text(game, place, "bundleId", "the walk stops there, and ads stay on")
                      : std::optional<std::string>(game.child("bundleId") ? game.child("bundleId").text() : "");
      e.title = bundle.value_or("");
      e.this_game = bundle && is_this_app(*bundle, r_.app_id);
      if (XmlNode a = game.child("adsEnabled")) e.link = a.text();
      if (e.id_ok && !e.reachable && !stopped)
        problem(element(place) + " (id " + std::to_string(e.number) + ") is compared with " + std::to_string(compared) +
                ": never found (an entry is found only where its id equals its place, " + "at most the count " +
                std::to_string(count) + ")");
      if (e.reachable && bundle) {
        by_bundle[*bundle].push_back(place);
        // The first reached entry for this game settles the result, and later ones with the same
        // bundle change nothing. A missing adsEnabled settles it too, and stops the walk.
        if (e.this_game && !decided) {
          decided = true;
          std::optional<std::string> value =
              child_text(game, place, "adsEnabled", "the walk stops there, and ads stay on");
          stopped = !value;
          if (!value) r_.switch_result = "ads stay on (" + element(place) + " has no adsEnabled)";
          else if (*value == "false") r_.switch_result = "ads off (" + element(place) + ")";
          else r_.switch_result = "ads on (" + element(place) + " says " + in_quotes(*value) + ")";
        }
        if (game.child("adsEnabled") && e.link != "true" && e.link != "false")
          problem(element(place) + ": adsEnabled " + in_quotes(e.link) +
                  " is neither true nor false: only the exact text false switches ads off, so ads stay on for " +
                  in_quotes(*bundle));
      }
      // Set after the entry has been judged, so a missing bundleId affects the entries that
      // follow.
      stopped = stopped || !bundle;
      r_.entries.push_back(std::move(e));
    }
    for (const auto& [bundle, places] : by_bundle)
      if (places.size() > 1)
        problem("game elements " + listed(places) + " both name " + in_quotes(bundle) +
                ": the first one the walk reaches decides");
    // Still empty when no reached entry named this game; stopped then tells a walk that broke off
    // from one that found nothing.
    if (r_.switch_result.empty())
      r_.switch_result =
          stopped ? "ads stay on (the walk stops on a broken entry)" : "ads stay on (no entry for this game)";
  }

  Host& host_;
  const PromoCheckOptions& o_;
  PromoCheckReport& r_;
  bool count_breaks_ = false;
  std::size_t stop_place_ = kNone;  // the first entry whose id the walk cannot read
  std::vector<bool> complete_;      // the entry has the three texts a display reads
  std::vector<std::string> thumbs_;
  std::map<int, std::vector<std::size_t>> by_number_;
};

// Pads to a width in characters (the text is already terminal_text).
std::string pad(const std::string& s, std::size_t width) {
  // Counts the bytes that do not continue a UTF-8 sequence, so an accented letter takes one
  // column, not two. A text already at or over the width still gets one space, which keeps the
  // columns apart.
  std::size_t chars = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) ++chars;
  return chars >= width ? s + " " : s + std::string(width - chars, ' ');
}

const char* yes_no(bool b) { return b ? "yes" : "no"; }

}  // namespace

std::string terminal_text(std::string_view text, std::size_t max_chars) {
  std::string out;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length of the sequence, with 0 for a byte that cannot start one:
    // 0xc3 shifted right by five is 6, so two bytes belong together.
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool valid = len > 0 && i + len <= text.size();
    for (std::size_t k = 1; valid && k < len; ++k) valid = (static_cast<unsigned char>(text[i + k]) & 0xc0) == 0x80;
    // Tested while input is left, so a text of exactly max_chars gets no ellipsis and a longer one
    // comes out one character over: a title cut at 40 takes 41 and still fits its column of 42.
    if (chars == max_chars) {
      out += "\xe2\x80\xa6";  // an ellipsis
      break;
    }
    // Control characters, C1 controls (U+0080..U+009F) and broken sequences are never written.
    bool control = c < 0x20 || c == 0x7f || (len == 2 && c == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0);
    if (!valid || control) {
      out += '?';
      // After a broken sequence the scan moves on by one byte, so a readable character right
      // behind it is kept. A valid control character is skipped whole and leaves a single question
      // mark.
      i += valid ? len : 1;
    } else {
      out.append(text.substr(i, len));
      i += len;
    }
    ++chars;
  }
  return out;
}

PromoCheckReport check_promo_list(Host& host, std::string_view text, const PromoCheckOptions& options) {
  PromoCheckReport r;
  r.source = options.source;
  // An app id in the options lets a list be checked on behalf of another game than the host's own.
  r.app_id = options.app_id.empty() ? host.app().app_id() : options.app_id;
  Checker(host, options, r).run(text);
  return r;
}

void print_promo_check(const PromoCheckReport& r, std::ostream& out) {
  out << "furrow promo check: " << terminal_text(r.source, 200) << "\n";
  const std::string games = std::to_string(r.entries.size()) + (r.entries.size() == 1 ? " entry" : " entries");
  const std::string count = r.count_given ? "count " + std::to_string(r.count) : "no count (3)";
  out << "  " << (r.kind == PromoListKind::Catalogue ? "a promotion catalogue" : "an ads-switch list") << ": " << games
      << ", " << count << "; this game is " << in_quotes(r.app_id) << "\n\n";
  // The two kinds use the same entry fields for different things, so each has its own table.
  if (r.kind == PromoListKind::Catalogue) {
    out << "  " << pad("#", 6) << pad("id", 8) << pad("title", 42) << pad("picture", 14) << pad("link", 10)
        << pad("reached", 9) << "this game\n";
    for (const PromoCheckEntry& e : r.entries)
      out << "  " << pad(std::to_string(e.place), 6) << pad(terminal_text(e.id, 7), 8)
          << pad(terminal_text(e.title, 40), 42) << pad(e.picture, 14)
          << pad(e.link.empty() ? "none"
                 : e.link_opens ? "opens"
                                : "refused",
                 10)
          << pad(yes_no(e.reachable), 9) << yes_no(e.this_game) << "\n";
    out << "\nthe next " << r.turns.size() << " turns of a fresh run (a turn is a display's start, close or tap; "
        << "the banner and the icon follow one rule, each with its own counter):\n";
    out << "  " << pad("turn", 6) << pad("numbers", 22) << pad("interstitial", 50) << "banner / icon\n";
    for (std::size_t t = 0; t < r.turns.size(); ++t)
      out << "  " << pad(std::to_string(t + 1), 6) << pad(r.turns[t].numbers, 22) << pad(r.turns[t].interstitial, 50)
          << r.turns[t].tile << "\n";
  } else {
    out << "  " << pad("#", 6) << pad("id", 8) << pad("bundleId", 42) << pad("adsEnabled", 14) << pad("reached", 9)
        << "this game\n";
    for (const PromoCheckEntry& e : r.entries)
      out << "  " << pad(std::to_string(e.place), 6) << pad(terminal_text(e.id, 7), 8)
          << pad(terminal_text(e.title, 40), 42) << pad(terminal_text(e.link, 12), 14) << pad(yes_no(e.reachable), 9)
          << yes_no(e.this_game) << "\n";
    out << "\nthe ads switch for " << in_quotes(r.app_id) << ": " << r.switch_result << "\n";
  }
  if (!r.problems.empty()) {
    out << "\nproblems:\n";
    // Messages can carry text from the list, such as parser errors, so they are cleaned once more
    // on the way out.
    for (const std::string& p : r.problems) out << "  " << terminal_text(p, 400) << "\n";
  }
  out << "furrow promo check: " << r.problems.size() << (r.problems.size() == 1 ? " problem" : " problems") << "\n";
}

// Returns 0 when the list has no problems, 1 when it has some and 2 when it could not be obtained,
// in which case no report is printed.
int run_promo_check(Host& host, const PromoCheckOptions& options, std::ostream& out, std::ostream& err) {
  std::string text;
  if (is_address(options.source)) {
    if (options.offline) {
      err << "furrow promo check: --offline checks a file, not an address\n";
      return 2;
    }
    std::shared_ptr<Download> d = http_get(host.world(), options.source);
    // http_get only starts the download, so its outcome is read after the frames have delivered
    // it.
    wait_for(host, {d});
    if (d->failed()) {
      err << "furrow promo check: " << in_quotes(options.source)
          << " does not download: " << terminal_text(d->error(), 300) << "\n";
      return 2;
    }
    text = d->text();
  } else {
    std::string why;
    if (!read_whole_file(options.source, text, why)) {
      err << "furrow promo check: " << terminal_text(why, 300) << "\n";
      return 2;
    }
  }
  PromoCheckReport report = check_promo_list(host, text, options);
  print_promo_check(report, out);
  return report.problems.empty() ? 0 : 1;
}

}  // namespace furrow
