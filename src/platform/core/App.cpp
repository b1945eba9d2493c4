/*
 * Builds the default settings from build-time macros and applies two rules for App: the screen
 * follows the device's orientation, and an address reaches the opener only after is_openable_url()
 * accepts it.
 */
#include "platform/core/App.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Log.h"

#ifndef FURROW_APP_ID
#define FURROW_APP_ID "com.furrow.tractor.farming"
#endif
#ifndef FURROW_PRODUCT_NAME
#define FURROW_PRODUCT_NAME "Furrow"
#endif
#ifndef FURROW_DEV_BUILD
#define FURROW_DEV_BUILD 0
#endif

namespace furrow {

AppSettings default_app_settings() {
  AppSettings s;
  s.app_id = FURROW_APP_ID;
  s.product_name = FURROW_PRODUCT_NAME;
  s.development_build = FURROW_DEV_BUILD != 0;
  return s;
}

bool is_openable_url(std::string_view url) {
  static constexpr std::string_view kSchemes[] = {"http://", "https://", "market://", "amzn://", "itms-apps://"};
  if (url.size() > 4096) return false;
  // Control characters and blanks never belong in an address we hand to the system.
  if (std::any_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; }))
    return false;
  for (std::string_view s : kSchemes) {
    if (url.size() > s.size() && std::equal(s.begin(), s.end(), url.begin(), [](char a, char b) {
          return a == std::tolower(static_cast<unsigned char>(b));
        }))
      return true;
  }
  return false;
}

void App::set_device_orientation(DeviceOrientation d) {
  device_orientation_ = d;
  switch (d) {
    case DeviceOrientation::Portrait: screen_orientation_ = ScreenOrientation::Portrait; break;
    case DeviceOrientation::PortraitUpsideDown: screen_orientation_ = ScreenOrientation::PortraitUpsideDown; break;
    case DeviceOrientation::LandscapeLeft: screen_orientation_ = ScreenOrientation::LandscapeLeft; break;
    case DeviceOrientation::LandscapeRight: screen_orientation_ = ScreenOrientation::LandscapeRight; break;
    // Any other orientation leaves the screen as it was.
    default: break;
  }
}

bool App::open_url(std::string_view url) {
  if (!is_openable_url(url)) {
    // A refused address can be of any length, so at most 200 characters are logged.
    log_error("APP", "refused to open '" + std::string(url.substr(0, 200)) +
                         "': only http, https and store addresses are opened");
    return false;
  }
  std::string u(url);
  log_line("APP: open url " + u);
  // True means the address was accepted, whether or not an opener is set.
  if (opener_) opener_(u);
  return true;
}

}  // namespace furrow
