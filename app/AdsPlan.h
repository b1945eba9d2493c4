// `furrow ads plan`: plays the shipped scenes headless into the main menu, then
// asks the game's ad manager for the ad of each place (pause, navigation,
// mission end) N times, against the desktop ad clients, and writes down what
// happened at each call: the network the rotation picked, whether it had an ad,
// the fail-over it fell back on and what actually appeared on screen.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace furrow {

class Host;

struct AdsPlanRow {
  std::string place;      // "pause", "navigation", "mission end"
  int call = 0;           // 1-based, per place
  std::string picks;      // the rotation's network, or why none was asked
  std::string had;        // "yes", "no", "no, but counted as shown", "-"
  std::string fail_over;  // the fail-over network tried, or "-"
  std::string showed;     // what appeared: "AdMob interstitial", "promo interstitial 'title'", "nothing"
};

struct AdsPlan {
  std::vector<std::string> notes;  // the fill, the ads switch, the promotion, before the first call
  std::vector<AdsPlanRow> rows;
};

// Starts the host's first scene as a returning player (the privacy policy agreed),
// runs into the menu and plans `calls` calls per place. Between two calls the
// player closes whatever showed and the clients get time to load again.
// False with why when the scenes bring no ad manager.
bool plan_ads(Host& host, int calls, AdsPlan& plan, std::string& why);
void print_ads_plan(const AdsPlan& plan, std::ostream& out);

}  // namespace furrow
