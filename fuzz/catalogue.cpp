// Fuzz target: a finished download of the promotion catalogue or the ads-switch
// list, read by each of the four readers exactly as their download routine
// reads it (count, games, the rotation pick, the completion and its log lines).
//
// Input: the body. When its first line is a server origin ("http://host:port"),
// that line is the run's promotion and ads-switch server (as --promo-host and
// --ads-switch-host give it) and the body is the rest.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "Registration.h"
#include "platform/core/App.h"
#include "platform/core/World.h"
#include "platform/net/PromoHosts.h"
#include "platform/scene/SceneLoader.h"
#include "promo/CrossPromo.h"
#include "promo/MerrowServerAds.h"
#include "promo/PromoBanner.h"
#include "promo/PromoIcon.h"

namespace furrow {
namespace {

// The shipped screen's promotion objects: the interstitial panel, a banner, an icon, the ads switch.
constexpr const char* kScene = R"({"objects": [
  {"name": "PromoCanvas", "components": [{"class": "Canvas"}], "children": [
    {"name": "Promo", "components": [{"class": "CanvasGroup"}, {"class": "CrossPromo"}], "children": [
      {"name": "_t8t_title", "components": [{"class": "Text"}]},
      {"name": "_promo512", "components": [{"class": "Image"}]}]}]},
  {"name": "Banner", "components": [{"class": "CanvasGroup"},
    {"class": "PromoBanner", "bannerText": "Banner/Text", "promoImage": "Banner/Picture"}], "children": [
      {"name": "Text", "components": [{"class": "Text"}]},
      {"name": "Picture", "components": [{"class": "Image"}]}]},
  {"name": "Icon", "components": [{"class": "CanvasGroup"},
    {"class": "PromoIcon", "gameName": "Icon/Text", "promoImage": "Icon/Picture"}], "children": [
      {"name": "Text", "components": [{"class": "Text"}]},
      {"name": "Picture", "components": [{"class": "Image"}]}]},
  {"name": "AdsSwitch", "components": [{"class": "MerrowServerAds"}]}
]})";

template <class Reader>
void read_with(World& world, const char* path, std::string_view body) {
  SceneObject* o = world.find_path(path);
  fuzz::expect(o && o->get_component<Reader>(), "the fuzz scene lost a reader");
  LogCapture log;
  bool read = o->get_component<Reader>()->read_catalogue(body);
  if (!read) {
    // A file that cannot be read says so, naming the reader and where it sits.
    std::string who = std::string(Reader::static_type().name) + " on '" + o->path() + "'";
    fuzz::expect(log.contains_text(who), "an unreadable catalogue was not reported with the reader's name");
  }
}

}  // namespace
}  // namespace furrow

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  furrow::fuzz::quiet_log();
  furrow::register_all_types();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace furrow;
  std::string_view input(reinterpret_cast<const char*>(data), size);

  std::string_view body = input;
  PromoHosts servers;
  std::string why;
  std::size_t newline = input.find('\n');
  std::string_view first = input.substr(0, newline);
  if (newline != std::string_view::npos && is_server_origin(first, why)) {
    servers = {std::string(first), std::string(first)};
    body = input.substr(newline + 1);
  }

  // A fresh run each time: the rotation counters are the program's, not the world's.
  CrossPromo::pickGame = PromoBanner::pickGame = PromoIcon::pickGame = MerrowServerAds::pickGame = 0;
  App app;
  app.settings().app_id = "com.furrow.tractor.farming";
  app.settings().platform = PlatformKind::Other;
  app.set_url_opener([](const std::string&) {});
  World world;
  world.set_app(&app);
  world.set_service<PromoHosts>(&servers);
  {
    LogCapture quiet;
    fuzz::expect(load_scene_text(world, kScene, "fuzz"), "the fuzz scene does not load");
    world.step_frame();  // the routines start (without a network their downloads fail at once)
  }
  read_with<CrossPromo>(world, "PromoCanvas/Promo", body);
  read_with<PromoBanner>(world, "Banner", body);
  read_with<PromoIcon>(world, "Icon", body);
  read_with<MerrowServerAds>(world, "AdsSwitch", body);
  // What the picks started (picture downloads, a fetch again) runs its course.
  for (int i = 0; i < 3; ++i) world.step_frame();
  return 0;
}
