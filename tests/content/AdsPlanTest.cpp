// furrow ads plan: the shipped ad manager, called at each ad place against the
// desktop ad clients, with the demo promotion served from 127.0.0.1. The
// expected rows follow the shipped sequences (templates/menu_ad_manager.json):
//   pause       ADMOBINTERSTITIAL, MERROWINTERSTITIAL; fail-over MERROWINTERSTITIAL; first call skipped
//   navigation  MERROWINTERSTITIAL, ADMOBINTERSTITIAL, APPLOVIN; fail-over ADMOBINTERSTITIAL; first call skipped
//   mission end ADMOBINTERSTITIAL, APPLOVIN, ADMOBREWARDEDVIDEO, MERROWINTERSTITIAL; fail-over MERROWINTERSTITIAL
#include <gtest/gtest.h>

#include <sstream>

#include "AdsPlan.h"
#include "MenusGame.h"

namespace furrow::testing {
namespace {

std::string rows_of(const AdsPlan& plan) {
  std::ostringstream out;
  print_ads_plan(plan, out);
  return out.str();
}

TEST(AdsPlan, EachPlaceShowsWhatItsRotationPicksAndFallsBackWhenANetworkHasNothing) {
  MenusGame game;
  game.host->ad_clients().fill().applovin = AdFillMode::None;  // AppLovin never has an ad
  AdsPlan plan;
  std::string why;
  ASSERT_TRUE(plan_ads(*game.host, 4, plan, why)) << why;
  struct Row {
    const char* place;
    const char* picks;
    const char* had;
    const char* fail_over;
    const char* showed;
  };
  const Row want[] = {
      {"pause", "nothing", "-", "-", "nothing (the first call of a run is skipped)"},
      {"pause", "ADMOBINTERSTITIAL", "yes", "-", "AdMob interstitial"},
      {"pause", "MERROWINTERSTITIAL", "yes", "-", "promo interstitial 'Orchard Rush: pick, pack and race the sunset'"},
      {"pause", "ADMOBINTERSTITIAL", "yes", "-", "AdMob interstitial"},
      {"navigation", "nothing", "-", "-", "nothing (the first call of a run is skipped)"},
      // Closing the promo panel moved its rotation on to the next game.
      {"navigation", "MERROWINTERSTITIAL", "yes", "-",
       "promo interstitial 'Harvest Haulers: the biggest trailers in the valley'"},
      {"navigation", "ADMOBINTERSTITIAL", "yes", "-", "AdMob interstitial"},
      {"navigation", "APPLOVIN", "no", "ADMOBINTERSTITIAL", "AdMob interstitial"},
      {"mission end", "ADMOBINTERSTITIAL", "yes", "-", "AdMob interstitial"},
      {"mission end", "APPLOVIN", "no", "MERROWINTERSTITIAL", "promo interstitial 'Dairy Valley: a farm of your own'"},
      {"mission end", "ADMOBREWARDEDVIDEO", "yes", "-", "AdMob rewarded video"},
      // Game 4 is this game: the promo fetched again and came round to game 1.
      {"mission end", "MERROWINTERSTITIAL", "yes", "-",
       "promo interstitial 'Orchard Rush: pick, pack and race the sunset'"},
  };
  ASSERT_EQ(plan.rows.size(), std::size(want)) << rows_of(plan);
  for (std::size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(std::string(want[i].place) + " call " + std::to_string(plan.rows[i].call));
    EXPECT_EQ(plan.rows[i].place, want[i].place);
    EXPECT_EQ(plan.rows[i].call, static_cast<int>(i % 4) + 1);
    EXPECT_EQ(plan.rows[i].picks, want[i].picks);
    EXPECT_EQ(plan.rows[i].had, want[i].had);
    EXPECT_EQ(plan.rows[i].fail_over, want[i].fail_over);
    EXPECT_EQ(plan.rows[i].showed, want[i].showed);
  }
  EXPECT_NE(rows_of(plan).find("ad fill: admob=ready, applovin=none, startapp=ready, videoads=ready"),
            std::string::npos)
      << rows_of(plan);
}

// With nothing anywhere (no fill, the promotion server down) the plan shows what
// the player sees, nothing, whatever the mediation counts as shown.
TEST(AdsPlan, WithNoFillAndNoPromotionServerNoCallShowsAnything) {
  MenusGame game;
  int refused = refused_port();
  std::string down = "http://127.0.0.1:" + std::to_string(refused);
  game.host.reset();
  HostOptions o;
  o.prefs_file = ":memory:";
  o.promo_servers = {down, game.server.origin()};
  o.ad_fill.admob = o.ad_fill.applovin = o.ad_fill.startapp = o.ad_fill.videoads = AdFillMode::None;
  game.server.serve("/Ads_iOS.xml",
                    "<games><count id=\"1\"/><game id=\"1\"><bundleId>com.furrow.tractor.farming</bundleId>"
                    "<adsEnabled>true</adsEnabled></game></games>");
  game.host = std::make_unique<Host>(o);
  ASSERT_TRUE(game.host->start());
  AdsPlan plan;
  std::string why;
  ASSERT_TRUE(plan_ads(*game.host, 3, plan, why)) << why;
  ASSERT_EQ(plan.rows.size(), 9u) << rows_of(plan);
  for (const AdsPlanRow& r : plan.rows) {
    SCOPED_TRACE(r.place + " call " + std::to_string(r.call));
    EXPECT_EQ(r.showed.rfind("nothing", 0), 0u) << r.showed;
    if (r.picks != "nothing") {
      EXPECT_EQ(r.had.rfind("no", 0), 0u) << r.had;
    }
  }
  // The second pause call: AdMob had nothing, and the promo it falls back on has nothing loaded.
  EXPECT_EQ(plan.rows[1].picks, "ADMOBINTERSTITIAL");
  EXPECT_EQ(plan.rows[1].fail_over, "MERROWINTERSTITIAL");
  std::string printed = rows_of(plan);
  EXPECT_NE(printed.find("at start: Kindra Interstitial ERROR: "), std::string::npos) << printed;
  EXPECT_NE(printed.find("ads switch: ads on for 'com.furrow.tractor.farming'"), std::string::npos) << printed;
}

TEST(AdsPlan, TheAdsSwitchOfTheRunIsNamedBeforeTheCalls) {
  MenusGame game;
  game.server.serve("/Ads_iOS.xml",
                    "<games><count id=\"1\"/><game id=\"1\"><bundleId>com.furrow.tractor.farming</bundleId>"
                    "<adsEnabled>false</adsEnabled></game></games>");
  AdsPlan plan;
  std::string why;
  ASSERT_TRUE(plan_ads(*game.host, 1, plan, why)) << why;
  EXPECT_NE(rows_of(plan).find("ads switch: ads off for 'com.furrow.tractor.farming'"), std::string::npos)
      << rows_of(plan);
}

}  // namespace
}  // namespace furrow::testing
