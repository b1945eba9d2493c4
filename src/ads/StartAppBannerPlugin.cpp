/*
 * Polls the screen orientation every frame and rebuilds the StartApp banners after a turn. The
 * starting class comes from the device's orientation, later ones from the screen's, and
 * currentOrientation carries the class between frames.
 */
#include "ads/StartAppBannerPlugin.h"

#include "ads/TovaloSdk.h"
#include "platform/adclients/StartAppClient.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace furrow {

void StartAppBannerPlugin::reflect(Reflector<StartAppBannerPlugin>&) {}
FURROW_IMPLEMENT(StartAppBannerPlugin)

void StartAppBannerPlugin::on_start() {
  DeviceOrientation d = world().app().device_orientation();
  if (d == DeviceOrientation::LandscapeLeft) currentOrientation = "Landscape";
  else if (d == DeviceOrientation::Portrait) currentOrientation = "Portrait";
}

void StartAppBannerPlugin::on_update() {
  if (orientationChanged()) reloadBanners();
}

bool StartAppBannerPlugin::orientationChanged() {
  // Upside-down portrait and landscape-right match neither class; from "Unknown" nothing changes.
  ScreenOrientation s = world().app().screen_orientation();
  // Storing the new class makes each turn count once: going from "Portrait" to landscape-left
  // returns true in that frame and false in the next.
  if (s == ScreenOrientation::LandscapeLeft && currentOrientation == "Portrait") {
    currentOrientation = "Landscape";
    return true;
  }
  if (s == ScreenOrientation::Portrait && currentOrientation == "Landscape") {
    currentOrientation = "Portrait";
    return true;
  }
  return false;
}

void StartAppBannerPlugin::reloadBanners() {
  AdClients* clients = world().service<AdClients>();
  if (!clients) return;
  TovaloSdk::LinkStartApp(world());
  StartAppClient& startapp = clients->startapp();
  for (StartAppBannerPosition p : {StartAppBannerPosition::Bottom, StartAppBannerPosition::Top}) {
    // Only places that already hold a banner are rebuilt; without this test a turn would add
    // banners nobody had asked for.
    if (!startapp.has_banner(p)) continue;
    startapp.remove_banner(p);
    startapp.add_banner(StartAppBannerType::Automatic, p);
  }
}

}  // namespace furrow
