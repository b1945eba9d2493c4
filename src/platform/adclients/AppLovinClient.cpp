/*
 * Takes a zone's interstitial from empty through loading to loaded and, once shown, back to empty,
 * with the hub deciding whether it fills and calling back after its latency.
 */
#include "platform/adclients/AppLovinClient.h"

#include "platform/core/Log.h"

namespace furrow {

void AppLovinClient::set_sdk_key(const std::string& key) {
  sdk_key_ = key;
  log_line("ADS: AppLovin SDK key set (" + mask_id(key) + ")");
}

void AppLovinClient::initialize() {
  if (sdk_key_.empty()) {
    log_error("ADS", "AppLovin can't initialise without an SDK key");
    return;
  }
  if (initialized_) return;
  initialized_ = true;
  log_line("ADS: AppLovin initialised");
}

void AppLovinClient::preload_interstitial(const std::string& zone) {
  if (!initialized_) return;
  // A zone not seen before is added here as Empty, the enum's zero value, so its first preload
  // goes ahead.
  State& s = zones_[zone];
  if (s != State::Empty) return;
  s = State::Loading;
  bool fills = hub_.fills(AdClientKind::AppLovin);
  hub_.after_latency([this, zone, fills] {
    State& now = zones_[zone];
    if (now == State::Loading) now = fills ? State::Loaded : State::Empty;
  });
}

bool AppLovinClient::has_preloaded_interstitial(const std::string& zone) const {
  auto it = zones_.find(zone);
  return it != zones_.end() && it->second == State::Loaded;
}

bool AppLovinClient::show_interstitial(const std::string&, const std::string& zone) {
  if (!has_preloaded_interstitial(zone)) return false;
  // The ad is used up before the overlay opens; another show needs a new preload.
  zones_[zone] = State::Empty;
  hub_.open_overlay("AppLovin", "interstitial");
  return true;
}

}  // namespace furrow
