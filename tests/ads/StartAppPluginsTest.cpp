/*
 * Checks two StartApp plugins in scenes built from JSON. The banner test turns a simulated device
 * and counts how many banners the client removed and added; the back key tests press and release
 * Escape and follow the way to the exit ad or to quitting. Frames are stepped after each turn or
 * key change so that the plugins can notice it. The application id comes from a manager in the
 * scene, and without it StartApp can't initialise.
 */
#include <gtest/gtest.h>

#include "AdsFixture.h"
#include "ads/StartAppBackPlugin.h"
#include "ads/StartAppBannerPlugin.h"
#include "platform/adclients/StartAppClient.h"

namespace furrow::testing {
namespace {

// The manager gives StartApp its application id.
constexpr const char* kScene = R"({"objects": [
  {"name": "Ads", "components": [{"class": "TovaloSdk", "gpStartAppApplicationID": "208734561"}]},
  {"name": "Plugins", "components": [{"class": "StartAppBannerPlugin"}, {"class": "StartAppBackPlugin"}]}
]})";

TEST(StartAppBannerPluginTest, OnlyTurnsBetweenPortraitAndLandscapeRebuildTheBanners) {
  using D = DeviceOrientation;
  // Each case builds a fresh world, so the client's banner counters start anew.
  struct Case {
    const char* name;
    D start;
    std::vector<D> turns;
    bool banners;             // a banner at the bottom and one at the top
    int reloads;              // of each banner
    const char* orientation;  // currentOrientation at the end
  };
  // In the first case each of the two turns rebuilds both banners: 2 turns times 2 banners gives 4
  // removed and 4 added. A device that starts flat or upside down stays "Unknown", and even later
  // turns between portrait and landscape then rebuild nothing.
  const Case cases[] = {
      {"portrait, landscape, portrait", D::Portrait, {D::LandscapeLeft, D::Portrait}, true, 2, "Portrait"},
      {"to upside-down portrait", D::Portrait, {D::PortraitUpsideDown}, true, 0, "Portrait"},
      {"landscape-right is no landscape", D::LandscapeLeft, {D::LandscapeRight}, true, 0, "Landscape"},
      {"held flat at start", D::FaceUp, {D::LandscapeLeft, D::Portrait, D::LandscapeLeft}, true, 0, "Unknown"},
      {"upside down at start", D::PortraitUpsideDown, {D::LandscapeLeft, D::Portrait}, true, 0, "Unknown"},
      {"no banner on screen", D::Portrait, {D::LandscapeLeft, D::Portrait}, false, 0, "Portrait"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdsWorld w;
    // Set before the scene loads, because the plugin takes its starting orientation from the
    // device.
    w.f.app().set_device_orientation(c.start);
    w.f.load(kScene);
    StartAppClient& startapp = w.f.ad_clients().startapp();
    if (c.banners) {
      // Neither type is Automatic, so the type check at the end can tell a rebuilt banner from the
      // one placed here.
      startapp.add_banner(StartAppBannerType::Standard, StartAppBannerPosition::Bottom);
      startapp.add_banner(StartAppBannerType::ThreeD, StartAppBannerPosition::Top);
    }
    w.f.step();
    // Taken after the first frame, so that banners placed before the turns don't count as reloads.
    const int added = startapp.banners_added();
    for (D turn : c.turns) {
      w.f.app().set_device_orientation(turn);
      // Frames pass between turns so that each orientation is seen by itself; set back to back,
      // portrait, landscape and portrait would look like no turn.
      w.f.step(3);
    }
    EXPECT_EQ(startapp.banners_removed(), 2 * c.reloads);
    EXPECT_EQ(startapp.banners_added() - added, 2 * c.reloads);
    EXPECT_EQ(w.f.get<StartAppBannerPlugin>("Plugins").currentOrientation, c.orientation);
    EXPECT_EQ(startapp.has_banner(StartAppBannerPosition::Top), c.banners);
    EXPECT_EQ(startapp.has_banner(StartAppBannerPosition::Bottom), c.banners);
    if (c.reloads > 0) {
      EXPECT_EQ(startapp.banner_type(StartAppBannerPosition::Top), StartAppBannerType::Automatic);
      EXPECT_EQ(startapp.banner_type(StartAppBannerPosition::Bottom), StartAppBannerType::Automatic);
    }
  }
}

using StartAppBackPluginTest = AdsTest;

TEST_F(StartAppBackPluginTest, HoldingTheBackKeyActsOnceOnReleaseWithTheExitAd) {
  f.load(kScene);
  settle();
  settle();
  // The exit ad has to be loaded before the key goes down; otherwise the release would quit at
  // once, as in the next test.
  ASSERT_TRUE(f.ad_clients().startapp().ad_loaded());
  input.press(Key::Escape);
  f.step(10);  // held
  EXPECT_TRUE(f.ad_clients().overlays().empty());
  input.release(Key::Escape);
  f.step();
  ASSERT_EQ(f.ad_clients().overlays().size(), 1u);
  EXPECT_EQ(f.ad_clients().overlays()[0].kind, "exit ad");
  EXPECT_TRUE(f.log().contains("ADS: StartApp back press from 'Plugins'"));
  EXPECT_FALSE(f.app().quit_requested());  // the game goes on behind the exit ad
  // More frames after the one release must not repeat the back press.
  f.step(5);
  EXPECT_EQ(f.log().count("ADS: StartApp back press from 'Plugins'"), 1);
  f.ad_clients().close_overlay(f.ad_clients().overlays()[0].id);
  // Quitting waits for the exit ad to close.
  EXPECT_TRUE(f.app().quit_requested());
}

TEST_F(StartAppBackPluginTest, WithNoExitAdTheBackKeyQuitsAtOnce) {
  f.ad_clients().fill().startapp = AdFillMode::None;
  f.load(kScene);
  settle();
  input.press(Key::Escape);
  f.step();
  // Even with no ad to show, the press alone does nothing; the release is what counts.
  EXPECT_FALSE(f.app().quit_requested());
  input.release(Key::Escape);
  f.step();
  EXPECT_TRUE(f.app().quit_requested());
  EXPECT_TRUE(f.ad_clients().overlays().empty());
}

TEST_F(StartAppBackPluginTest, WithoutAManagerStartAppHasNoIdAndTheBackKeyQuits) {
  f.load(R"({"objects": [{"name": "Plugins", "components": [{"class": "StartAppBackPlugin"}]}]})");
  settle();
  EXPECT_TRUE(f.log().contains_text("ADS: StartApp can't initialise: no application id"));
  // Press and release fall within one frame, and the release must still be noticed.
  input.press(Key::Escape);
  input.release(Key::Escape);
  f.step();
  EXPECT_TRUE(f.app().quit_requested());
}

}  // namespace
}  // namespace furrow::testing
