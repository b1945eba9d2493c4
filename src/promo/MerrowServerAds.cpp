/*
 * Keeps a single ads switch across scene loads and sets it from a downloaded list. Creation
 * records the first instance and destroys the object of a later one; on_start then begins the
 * fetch for the survivor. The walk selects entries by a running counter and only then compares
 * their bundle identifier with this application's. The record, the list of created switches and
 * the counter are static, shared by all instances.
 */
#include "promo/MerrowServerAds.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace furrow {

void MerrowServerAds::reflect(Reflector<MerrowServerAds>& r) {
  r.field("adsEnabling", &MerrowServerAds::adsEnabling);
  reflect_addresses(r);
}
FURROW_IMPLEMENT(MerrowServerAds)

MerrowServerAds::MerrowServerAds() : CatalogueReader(Server::AdsSwitch, "/Ads_iOS.xml", "/Ads_iOS.xml") {}

MerrowServerAds* MerrowServerAds::Instance() {
  if (_instance) return _instance.get();
  // With no instance recorded, the earliest created switch that is active and not being destroyed
  // takes the role.
  for (MerrowServerAds* s : created_) {
    if (s->object().active_in_hierarchy() && !s->object().destroy_pending()) {
      _instance = Ref<MerrowServerAds>(s);
      s->world().keep_across_loads(s->object());
      return s;
    }
  }
  return nullptr;
}

void MerrowServerAds::on_create() {
  created_.push_back(this);
  adsEnabling = true;
  if (!_instance) {
    _instance = Ref<MerrowServerAds>(this);
    world().keep_across_loads(object());
  } else if (_instance.get() != this) {
    world().destroy(object());
  }
}

void MerrowServerAds::on_start() {
  if (object().destroy_pending()) return;  // a second copy, on its way out
  start_routine(fetchGames());
}

void MerrowServerAds::on_destroy() {
  // Instance() dereferences the pointers in this list, so a destroyed switch must leave it.
  created_.erase(std::remove(created_.begin(), created_.end(), this), created_.end());
}

namespace {

// A whole number without a decimal point ("1"), as the walk logs it.
std::string plain(double v) {
  char buf[32];
  // Prints 3.0 as "3".
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

}  // namespace

bool is_this_app(std::string_view bundle, std::string_view self) {
  const std::size_t first = bundle.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || self.empty()) return false;
  // `first` found a non-blank, so the search from the end finds one too: " abc " has first 1 and
  // last 3, which gives length 3.
  bundle = bundle.substr(first, bundle.find_last_not_of(" \t\r\n") - first + 1);
  return bundle == self;
}

// The counter moves on with every element and stops at countAds, so an entry
// is found only where its position (capped at countAds) equals its id.
void MerrowServerAds::ProcessGames(const XmlNodeList& games) {
  const std::string& self = world().app().app_id();
  std::size_t place = 0;
  for (const XmlNode& game : games) {
    ++place;
    // From 0 with countAds 3, four elements see 1, 2, 3, 3, so the third and fourth are both taken
    // if their id is 3.
    if (pickGame < countAds) pickGame += 1;
    log_line("id : " + plain(pickGame));
    if (entry_id(game, "game", place) != pickGame) continue;
    promoText = entry_text(game, "bundleId", place);
    if (is_this_app(promoText, self)) {
      log_line("Bundle Identifier matched");
      adsValue = entry_text(game, "adsEnabled", place);
      // "False" or " false " also leaves ads on.
      adsEnabling = adsValue != "false";
      return;
    }
    log_line("finding next game id");
    log_line("game not found so enablind default ads true");
    adsEnabling = true;
  }
}

}  // namespace furrow
