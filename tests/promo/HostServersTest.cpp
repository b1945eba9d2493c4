// The game host installs downloads and a run's promotion servers (furrow --promo-host).
#include <gtest/gtest.h>

#include "Host.h"
#include "PromoWorld.h"

namespace furrow::testing {
namespace {

TEST(HostServers, ARunsServersReplaceTheScenesOnesAndKeepThePaths) {
  PromoWorld files;  // serves the catalogue and the list; its own world stays empty
  files.serve_catalogue("3", {game(1)});
  files.server.serve("/Ads_iOS.xml", std::string("<games><count id=\"1\"/><game id=\"1\"><bundleId>") + kThisGame +
                                         "</bundleId><adsEnabled>false</adsEnabled></game></games>");
  HostOptions options;
  options.prefs_file = ":memory:";
  options.data_dir = ::testing::TempDir();
  options.app.app_id = kThisGame;
  options.promo_servers = {files.server.origin(), files.server.origin()};
  Host host(options);
  // Addresses as a scene would set them, on a server that does not exist.
  ASSERT_TRUE(load_scene_text(host.world(), R"({"objects": [
    {"name": "Banner", "components": [{"class": "CanvasGroup"},
      {"class": "PromoBanner", "crossPromoXMLUrlWeb": "http://promo.invalid/Int_Tovalo_Google.xml",
       "bannerText": "Banner/Text", "promoImage": "Banner/Picture"}],
     "children": [{"name": "Text", "components": [{"class": "Text"}]},
                  {"name": "Picture", "components": [{"class": "Image"}]}]},
    {"name": "Switch", "components": [{"class": "MerrowServerAds", "crossPromoXMLUrlWeb": "http://ads.invalid/Ads_iOS.xml"}]}
  ]})"));
  auto* group = host.world().find("Banner")->get_component<CanvasGroup>();
  auto* ads = host.world().find("Switch")->get_component<MerrowServerAds>();
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((group->alpha != 1.0f || ads->adsEnabling) && std::chrono::steady_clock::now() < end) {
    host.step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(group->alpha, 1.0f);
  EXPECT_FALSE(ads->adsEnabling);
  EXPECT_EQ(files.server.hits(kCatalogue), 1);
  EXPECT_EQ(files.server.hits("/Ads_iOS.xml"), 1);
}

}  // namespace
}  // namespace furrow::testing
