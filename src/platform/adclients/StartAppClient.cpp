/*
 * Runs a splash, banners and an exit ad on the shared hub. The calls that show, load or add
 * something go through ensure_initialized(), so whichever comes first fetches the application id.
 * load_ad() settles its state after the hub's latency, and on_back_pressed() then uses up the
 * loaded ad.
 */
#include "platform/adclients/StartAppClient.h"

#include "platform/core/Log.h"

namespace furrow {

namespace {
const char* position_name(StartAppBannerPosition p) { return p == StartAppBannerPosition::Top ? "top" : "bottom"; }
const char* type_name(StartAppBannerType t) {
  switch (t) {
    case StartAppBannerType::Automatic: return "automatic";
    case StartAppBannerType::Standard: return "standard";
    case StartAppBannerType::ThreeD: return "3D";
  }
  return "automatic";
}
}  // namespace

bool StartAppClient::ensure_initialized() {
  if (initialized_) return true;
  std::optional<std::string> id = provider_ ? provider_() : std::nullopt;
  if (!id || id->empty()) {
    if (!init_error_reported_)
      log_error("ADS", "StartApp can't initialise: no application id (is there an ad manager in the scene?)");
    init_error_reported_ = true;
    return false;
  }
  app_id_ = *id;
  initialized_ = true;
  log_line("ADS: StartApp initialised (app " + mask_id(app_id_) + ")");
  return true;
}

void StartAppClient::show_splash() {
  // The flag is set only once initialisation succeeds, so a call made without an id leaves the
  // splash for a later one. A splash that doesn't fill still counts as shown.
  if (splash_shown_ || !ensure_initialized()) return;
  splash_shown_ = true;
  if (!hub_.fills(AdClientKind::StartApp)) {
    log_line("ADS: StartApp splash: " + hub_.fill().failure_message);
    return;
  }
  hub_.open_overlay("StartApp", "splash");
}

void StartAppClient::load_ad() {
  if (!ensure_initialized() || ad_state_ != State::Empty) return;
  ad_state_ = State::Loading;
  // The fill is decided at the request; the callback only delivers it.
  bool fills = hub_.fills(AdClientKind::StartApp);
  hub_.after_latency([this, fills] {
    if (ad_state_ == State::Loading) ad_state_ = fills ? State::Loaded : State::Empty;
  });
}

bool StartAppClient::on_back_pressed(const std::string& object_name) {
  if (!ensure_initialized() || ad_state_ != State::Loaded) return false;
  ad_state_ = State::Empty;
  log_line("ADS: StartApp back press from '" + object_name + "'");
  // Quitting waits for the overlay's callback, so the exit ad is seen first.
  hub_.open_overlay("StartApp", "exit ad", [this] {
    if (App* app = hub_.app()) app->quit();
  });
  return true;
}

std::optional<StartAppBannerType> StartAppClient::banner_type(StartAppBannerPosition p) const {
  auto it = banners_.find(p);
  if (it == banners_.end()) return std::nullopt;
  return it->second;
}

void StartAppClient::add_banner(StartAppBannerType type, StartAppBannerPosition p) {
  if (!ensure_initialized()) return;
  // A position holds one banner: adding again replaces its type, yet still raises the count.
  banners_[p] = type;
  ++banners_added_;
  log_line(std::string("ADS: StartApp ") + type_name(type) + " banner added at the " + position_name(p));
}

void StartAppClient::remove_banner(StartAppBannerPosition p) {
  // With no banner there, nothing is counted or logged.
  if (banners_.erase(p) == 0) return;
  ++banners_removed_;
  log_line(std::string("ADS: StartApp banner removed from the ") + position_name(p));
}

}  // namespace furrow
