// The StartApp stand-in: a splash ad, banners at the top or bottom, an ad
// loaded for the back key, and back-press handling with an exit ad.
//
// NOTE: the client initialises itself on first use and takes its application id
// from the provider the game installs (platform code knows no game class).
// Without an id it reports its own initialisation error (once) and shows
// nothing; it tries again at its next use.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/adclients/AdClients.h"

namespace furrow {

enum class StartAppBannerPosition { Bottom = 0, Top = 1 };
enum class StartAppBannerType { Automatic = 0, Standard = 1, ThreeD = 2 };

class StartAppClient {
 public:
  using IdProvider = std::function<std::optional<std::string>()>;
  explicit StartAppClient(AdClients& hub) : hub_(hub) {}

  void set_application_id_provider(IdProvider provider) { provider_ = std::move(provider); }
  bool initialized() const { return initialized_; }
  const std::string& application_id() const { return app_id_; }

  // The splash of the game's launch: shown once per run, further calls are ignored.
  void show_splash();
  bool splash_shown() const { return splash_shown_; }

  // Loads the ad the back key shows on exit (default mode).
  void load_ad();
  bool ad_loaded() const { return ad_state_ == State::Loaded; }
  // A back press from the named object: with an exit ad loaded, shows it and quits
  // the application when it closes (true); without one, false.
  bool on_back_pressed(const std::string& object_name);

  bool has_banner(StartAppBannerPosition p) const { return banners_.count(p) != 0; }
  std::optional<StartAppBannerType> banner_type(StartAppBannerPosition p) const;
  void add_banner(StartAppBannerType type, StartAppBannerPosition p);
  void remove_banner(StartAppBannerPosition p);
  // Banners added and removed so far (tests read these).
  int banners_added() const { return banners_added_; }
  int banners_removed() const { return banners_removed_; }

 private:
  enum class State { Empty, Loading, Loaded };
  bool ensure_initialized();
  AdClients& hub_;
  IdProvider provider_;
  bool init_error_reported_ = false;
  bool initialized_ = false;
  std::string app_id_;
  bool splash_shown_ = false;
  State ad_state_ = State::Empty;
  std::map<StartAppBannerPosition, StartAppBannerType> banners_;
  int banners_added_ = 0;
  int banners_removed_ = 0;
};

}  // namespace furrow
