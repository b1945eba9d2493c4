/*
 * Drives an AdMob adapter directly against the desktop ad client, with no scene or manager in
 * between. A request only starts a load; its answer comes while settle() steps the client's
 * latency frames, so the tests request, settle, and then show the ad or read the log. The client
 * keeps a record of each load, which is how the tests see the kind and unit that were really asked
 * for.
 */
#include <gtest/gtest.h>

#include <functional>

#include "AdsFixture.h"
#include "ads/AdMob.h"
#include "platform/adclients/AdMobClient.h"
#include "progress/SavedKeys.h"

namespace furrow::testing {
namespace {

class AdMobTest : public AdsTest {
 protected:
  // The base class has already built the world when this body runs, and the adapter must be
  // connected to it before the first request. As a member of the derived class, the adapter is
  // also destroyed before that world.
  AdMobTest() { adMob.connect(f.world()); }
  AdMob adMob;
  AdMobClient& client() { return f.ad_clients().admob(); }
  // Valid only after a request, because back() on an empty list is undefined.
  const AdLoadRecord& last_load() { return client().loads().back(); }
};

TEST_F(AdMobTest, DevelopmentBuildsUseGoogleTestUnitsAndNoRequestCarriesTargeting) {
  struct Case {
    const char* kind;
    std::function<void(AdMob&, const std::string&)> request;
    const char* test_unit;
  };
  // The house interstitial has the same kind and test unit as the plain one, so a load record
  // can't tell the two apart.
  const Case cases[] = {
      {"banner", [](AdMob& a, const std::string& u) { a.RequestBanner(u, kAdSizeSmartBanner, 1); },
       "ca-app-pub-3940256099942544/6300978111"},
      {"native express", [](AdMob& a, const std::string& u) { a.RequestNativeExpressAdView(u, 0); },
       "ca-app-pub-3940256099942544/2177258514"},
      {"interstitial", [](AdMob& a, const std::string& u) { a.RequestInterstitial(u); },
       "ca-app-pub-3940256099942544/1033173712"},
      {"interstitial", [](AdMob& a, const std::string& u) { a.RequestHouseInterstitial(u); },
       "ca-app-pub-3940256099942544/1033173712"},
      {"rewarded video", [](AdMob& a, const std::string& u) { a.RequestRewardBasedVideo(u); },
       "ca-app-pub-3940256099942544/5224354917"},
  };
  // Differs from each test unit above, so a mix-up of configured and test units can't go
  // unnoticed.
  const std::string configured = "ca-app-pub-9999999999999999/8888888888";
  for (bool dev : {true, false}) {
    // Changed while the adapter is in use: the build kind has to be looked up at each request, not
    // once at connection.
    f.app().settings().development_build = dev;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.kind) + (dev ? " in a development build" : " in a release build"));
      c.request(adMob, configured);
      EXPECT_EQ(last_load().kind, c.kind);
      EXPECT_EQ(last_load().unit, dev ? c.test_unit : configured);
      EXPECT_FALSE(last_load().request.has_targeting());
    }
  }
}

TEST_F(AdMobTest, ASecondInterstitialRequestReplacesTheFirst) {
  struct Case {
    AdFillMode first, second;
    bool shows;
  };
  // In the first case the old ad would have filled, so a show that still reached it would return
  // true. In the second the old one fails and the new one must serve.
  for (const Case& c :
       {Case{AdFillMode::Ready, AdFillMode::None, false}, Case{AdFillMode::None, AdFillMode::Ready, true}}) {
    SCOPED_TRACE(c.shows ? "newest fills" : "newest fails");
    f.ad_clients().fill().admob = c.first;
    adMob.RequestInterstitial("unit");
    // This extra owner keeps the old ad's memory in use, so the new ad can't land at the same
    // address and the comparison below means something.
    std::shared_ptr<InterstitialAd> replaced = adMob.interstitial;
    f.ad_clients().fill().admob = c.second;
    adMob.RequestInterstitial("unit");
    EXPECT_NE(adMob.interstitial, replaced);
    replaced.reset();  // dropped, as the adapter drops it
    settle();
    EXPECT_EQ(adMob.ShowInterstitial(), c.shows);
    EXPECT_FALSE(adMob.ShowInterstitial());  // an interstitial serves one show
  }
}

TEST_F(AdMobTest, ShowsBeforeAnyRequestDoNothing) {
  EXPECT_FALSE(adMob.ShowInterstitial());
  EXPECT_FALSE(adMob.ShowHouseInterstitial());
  adMob.ShowAdmobBanner();
  adMob.HideAdmobNative();
  EXPECT_TRUE(f.ad_clients().overlays().empty());
  EXPECT_TRUE(client().views().empty());
}

// The rewarded video is one object owned by the client and used again by each request. Handlers
// attached per request would pile up, and the third round would log its loaded line three times
// instead of once.
TEST_F(AdMobTest, EveryRewardedVideoRequestLoadsAgainWithOneSetOfHandlers) {
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE("request " + std::to_string(n));
    f.log().clear();
    adMob.RequestRewardBasedVideo("unit");
    settle();
    EXPECT_EQ(f.log().count("HandleRewardBasedVideoLoaded event received"), 1);
  }
  ASSERT_EQ(adMob.rewardBasedVideo, &client().reward_based_video());
  f.log().clear();
  // Showing writes the opened and started lines at once, a click on the overlay writes the
  // left-application line, and closing it pays the reward and writes the closed line.
  ASSERT_TRUE(adMob.rewardBasedVideo->show());
  EXPECT_EQ(f.log().count("HandleRewardBasedVideoOpened event received"), 1);
  EXPECT_EQ(f.log().count("HandleRewardBasedVideoStarted event received"), 1);
  f.ad_clients().click_overlay(f.ad_clients().overlays().at(0).id);
  EXPECT_EQ(f.log().count("HandleRewardBasedVideoLeftApplication event received"), 1);
  f.ad_clients().close_overlay(f.ad_clients().overlays().at(0).id);
  EXPECT_EQ(f.log().count("HandleRewardBasedVideoRewarded event received for 10 coins"), 1);
  EXPECT_EQ(f.log().count("HandleRewardBasedVideoClosed event received"), 1);

  // The failure handler is held to the same rule: after four requests it still answers once.
  f.ad_clients().fill().admob = AdFillMode::None;
  f.log().clear();
  adMob.RequestRewardBasedVideo("unit");
  settle();
  EXPECT_EQ(f.log().count("HandleRewardBasedVideoFailedToLoad event received with message: No fill"), 1);
}

TEST_F(AdMobTest, APaidRewardOnlyWritesItsLine) {
  client().reward_based_video().reward = {"gems", 2.5};
  adMob.RequestRewardBasedVideo("unit");
  settle();
  ASSERT_TRUE(adMob.rewardBasedVideo->show());
  // The fixture sets this to 30 frames. Unlike the test above, nothing closes the overlay by hand.
  f.step(f.ad_clients().fill().auto_close_frames);  // the video plays to its end and closes
  EXPECT_TRUE(f.log().contains("HandleRewardBasedVideoRewarded event received for 2.5 gems"));
  // The reward handler must not touch the saved coins; the key isn't even created.
  EXPECT_FALSE(f.prefs().has_key(progress::kPlayerCoin));
}

TEST_F(AdMobTest, BannerEventsWriteTheirLines) {
  adMob.RequestBanner("unit", AdSize{320, 50, false}, 0);
  settle();
  EXPECT_TRUE(f.log().contains("OnAdLoaded event received."));
  adMob.ShowAdmobBanner();
  f.log().clear();
  adMob.bannerView->click();
  // A single click writes all three lines, in this order, with no frame stepped in between.
  EXPECT_EQ(f.log().lines(),
            (std::vector<std::string>{"HandleAdOpened event received", "HandleAdLeftApplication event received",
                                      "HandleAdClosed event received"}));
  f.ad_clients().fill().admob = AdFillMode::None;
  adMob.RequestBanner("unit", AdSize{320, 50, false}, 0);
  settle();
  EXPECT_TRUE(f.log().contains("Interstitial Failed to load: No fill"));
}

TEST_F(AdMobTest, ANativeExpressViewLoadedWhileHideNativeIsSetStaysHidden) {
  adMob.hideNative = true;
  adMob.RequestNativeExpressAdView("unit", 6);
  // Asking to show doesn't override hideNative. The view still loads to the end and reports it,
  // but stays invisible.
  adMob.ShowAdmobNative();
  settle();
  ASSERT_TRUE(adMob.nativeExpressAdView);
  EXPECT_EQ(adMob.nativeExpressAdView->size(), (AdSize{360, 320, false}));
  EXPECT_TRUE(adMob.nativeExpressAdView->loaded());
  EXPECT_FALSE(adMob.nativeExpressAdView->visible());
  EXPECT_TRUE(f.log().contains("OnAdLoaded event received."));
}

}  // namespace
}  // namespace furrow::testing
