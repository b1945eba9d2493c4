// Keeps StartApp's banners laid out for the screen: when the screen turns
// between portrait and landscape, each banner at the top or bottom is rebuilt.
#pragma once

#include <string>

#include "platform/core/Behaviour.h"

namespace furrow {

class StartAppBannerPlugin : public Behaviour {
  FURROW_BEHAVIOUR(StartAppBannerPlugin)

 public:
  // The last orientation class seen: "Unknown", "Portrait" or "Landscape".
  std::string currentOrientation = "Unknown";

 protected:
  void on_start() override;
  void on_update() override;

 private:
  bool orientationChanged();
  void reloadBanners();
};

}  // namespace furrow
