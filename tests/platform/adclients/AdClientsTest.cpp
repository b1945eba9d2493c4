/*
 * Exercises the simulated ad clients through a scene fixture: parsing of the fill settings,
 * delayed load answers, overlays, masked logging and clients that lack an id or support. A load
 * starts with a request and answers only after latency_frames steps, with an ad or a failure as
 * the fill mode says. A shown ad becomes an overlay that closes after auto_close_frames steps or
 * through close_overlay. The client_loads table puts four kinds of ad behind the same start, ready
 * and show calls, so shared rules are checked by one loop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "SceneFixture.h"
#include "platform/adclients/AdClients.h"
#include "platform/adclients/AdMobClient.h"
#include "platform/adclients/AppLovinClient.h"
#include "platform/adclients/StartAppClient.h"
#include "platform/adclients/VideoAdsClient.h"

namespace furrow::testing {
namespace {

TEST(AdFillSpec, ParsesEachClientLatencyAndCloseAndNamesWhatIsWrong) {
  std::string why;
  auto fill = AdFill::parse("admob=ready,applovin=none,videoads=none,latency=5,close=0", why);
  ASSERT_TRUE(fill) << why;
  EXPECT_EQ(fill->admob, AdFillMode::Ready);
  EXPECT_EQ(fill->applovin, AdFillMode::None);
  EXPECT_EQ(fill->startapp, AdFillMode::Ready);  // unnamed clients keep filling
  EXPECT_EQ(fill->videoads, AdFillMode::None);
  EXPECT_EQ(fill->latency_frames, 5);
  EXPECT_EQ(fill->auto_close_frames, 0);

  // A client's own setting after "all" overrides it, so only startapp goes back to filling.
  fill = AdFill::parse("all=none,startapp=ready", why);
  ASSERT_TRUE(fill) << why;
  EXPECT_EQ(fill->admob, AdFillMode::None);
  EXPECT_EQ(fill->startapp, AdFillMode::Ready);

  struct Bad {
    const char* settings;
    const char* reason;
  };
  // The reason needs to be only a part of the message. Latency must be at least 1, so an answer
  // can't come in the frame of its request, while close accepts 0, as parsed above, but nothing
  // negative. "2x" shows that a number with trailing text is refused rather than read as 2.
  for (const Bad& b : {Bad{"admob", "is not NAME=VALUE"}, Bad{"admob=maybe", "must be ready or none"},
                       Bad{"chartboost=none", "unknown ad client 'chartboost'"}, Bad{"latency=0", "'latency' needs"},
                       Bad{"latency=2x", "'latency' needs"}, Bad{"close=-1", "'close' needs"}}) {
    SCOPED_TRACE(b.settings);
    // Emptied so that a message left from the previous case can't satisfy the search below.
    why.clear();
    EXPECT_FALSE(AdFill::parse(b.settings, why));
    EXPECT_NE(why.find(b.reason), std::string::npos) << why;
  }
}

// The mask is four stars whatever the length of the id. An id of just four characters shows none
// of them, since its last four would be the whole id.
TEST(AdMasking, KeepsOnlyTheLastFourCharacters) {
  EXPECT_EQ(mask_id(""), "(none)");
  EXPECT_EQ(mask_id("abcd"), "****");
  EXPECT_EQ(mask_id("ca-app-pub-3940256099942544/1033173712"), "****3712");
}

// How to ask one client for an ad, whether it is ready, and how to show it.
struct ClientLoad {
  const char* name;
  AdClientKind kind;
  std::function<void(AdClients&)> start;
  std::function<bool(AdClients&)> ready;
  std::function<bool(AdClients&)> show;
  const char* shown_line;  // names the network
};

// The AdMob ad is an object held by the caller, while the other ads are reached through their
// client. Its three functions therefore share a box: start puts the ad in, ready and show read it,
// so start must run first or they would dereference null. The box keeps the ad until the next
// start or the end of the table, which can be after the fixture that made it is gone.
std::vector<ClientLoad> client_loads() {
  auto interstitial = std::make_shared<std::shared_ptr<InterstitialAd>>();
  return {
      {"AdMob interstitial", AdClientKind::AdMob,
       [interstitial](AdClients& c) {
         *interstitial = c.admob().create_interstitial("unit");
         (*interstitial)->load(AdRequest{});
       },
       [interstitial](AdClients&) { return (*interstitial)->is_loaded(); },
       [interstitial](AdClients&) { return (*interstitial)->show(); }, "ADS: AdMob interstitial shown"},
      {"AppLovin interstitial", AdClientKind::AppLovin,
       [](AdClients& c) {
         // The key has to be set before initialising, and the preload comes last; without a key
         // the client stays off.
         c.applovin().set_sdk_key("key-0001");
         c.applovin().initialize();
         c.applovin().preload_interstitial();
       },
       [](AdClients& c) { return c.applovin().has_preloaded_interstitial(); },
       [](AdClients& c) { return c.applovin().show_interstitial(); }, "ADS: AppLovin interstitial shown"},
      {"StartApp exit ad", AdClientKind::StartApp,
       [](AdClients& c) {
         // The id is supplied as a function, which has to be in place before load_ad asks for it.
         c.startapp().set_application_id_provider([] { return std::optional<std::string>("200000001"); });
         c.startapp().load_ad();
       },
       [](AdClients& c) { return c.startapp().ad_loaded(); },
       [](AdClients& c) { return c.startapp().on_back_pressed("Back"); }, "ADS: StartApp exit ad shown"},
      {"video placement", AdClientKind::VideoAds, [](AdClients& c) { c.video_ads().initialize("1234567"); },
       [](AdClients& c) { return c.video_ads().is_ready("video"); },
       [](AdClients& c) { return c.video_ads().show("video"); }, "ADS: Video ads video shown"},
  };
}

// With a latency of 3, two steps leave the ad unready and the third brings the answer. The ten
// further steps show that a filled ad stays ready and that a failed load does not turn ready
// later.
TEST(AdClientLoads, EachClientAnswersAfterTheLatencyAndFillsAsItsSettingSays) {
  for (const ClientLoad& load : client_loads()) {
    for (AdFillMode mode : {AdFillMode::Ready, AdFillMode::None}) {
      SCOPED_TRACE(std::string(load.name) + (mode == AdFillMode::Ready ? " filling" : " failing"));
      SceneFixture f;
      AdClients& c = f.ad_clients();
      c.fill().latency_frames = 3;
      // Only the client under test changes its mode, and both settings are made before its load
      // starts.
      c.fill().mode(load.kind) = mode;
      load.start(c);
      EXPECT_FALSE(load.ready(c));
      f.step(2);
      EXPECT_FALSE(load.ready(c));
      f.step();
      EXPECT_EQ(load.ready(c), mode == AdFillMode::Ready);
      f.step(10);
      EXPECT_EQ(load.ready(c), mode == AdFillMode::Ready);
    }
  }
}

TEST(AdClientEvents, ALoadAnswersInTheDeliverStageOfALaterFrame) {
  SceneFixture f;
  AdClients& c = f.ad_clients();
  c.fill().admob = AdFillMode::None;
  std::shared_ptr<AdView> banner = c.admob().create_banner("unit", AdSize{320, 50, false}, 1);
  std::vector<std::string> seen;
  // The returned subscription must be kept in a variable, because the handler stops running once
  // it is destroyed.
  AdSubscription loaded = banner->loaded_event.subscribe([&] { seen.push_back("loaded"); });
  AdSubscription failed = banner->failed_to_load.subscribe([&](const std::string& m) {
    seen.push_back("failed: " + m + " in frame " + std::to_string(f.world().time().frame));
  });
  banner->load(AdRequest{});
  // Handlers are not called from inside load, so a caller may still finish its own work before an
  // answer arrives.
  EXPECT_TRUE(seen.empty());
  f.step(c.fill().latency_frames);
  // Comparing the whole list also proves that the failure came exactly once and that the loaded
  // event was not raised.
  EXPECT_EQ(seen, std::vector<std::string>{"failed: No fill in frame " + std::to_string(c.fill().latency_frames)});
}

// Each subscription counts by itself, even for an identical handler. Raising 1 with two of them
// adds 2; after the inner one leaves its scope, raising 10 adds 10 once, which gives 12.
TEST(AdClientEvents, ADroppedSubscriptionNoLongerRunsAndTheSameHandlerTwiceRunsTwice) {
  AdEvent<int> event;
  int sum = 0;
  auto handler = [&](int v) { sum += v; };
  AdSubscription a = event.subscribe(handler);
  {
    AdSubscription b = event.subscribe(handler);
    event.raise(1);
    EXPECT_EQ(sum, 2);
  }
  event.raise(10);
  EXPECT_EQ(sum, 12);
  EXPECT_EQ(event.handler_count(), 1);
}

TEST(AdOverlays, AShownAdNamesItsNetworkAndClosesItselfHeadless) {
  for (const ClientLoad& load : client_loads()) {
    SCOPED_TRACE(load.name);
    SceneFixture f;
    AdClients& c = f.ad_clients();
    c.fill().auto_close_frames = 20;
    load.start(c);
    EXPECT_FALSE(load.show(c));  // nothing loaded yet
    f.step(c.fill().latency_frames);
    ASSERT_TRUE(load.show(c));
    EXPECT_FALSE(load.ready(c));  // a shown ad is used up
    EXPECT_TRUE(f.log().contains(load.shown_line));
    ASSERT_EQ(c.overlays().size(), 1u);
    // The ad closes on the 20th step after its show, not the 19th.
    f.step(19);
    EXPECT_EQ(c.overlays().size(), 1u);
    f.step();
    EXPECT_TRUE(c.overlays().empty());
  }
}

TEST(AdOverlays, InAWindowAnAdStaysUntilItsCloseControl) {
  SceneFixture f;
  AdClients& c = f.ad_clients();
  // Zero turns automatic closing off, so the overlay is still there after 500 frames.
  c.fill().auto_close_frames = 0;
  c.startapp().set_application_id_provider([] { return std::optional<std::string>("200000001"); });
  // The splash needs no earlier load and is on screen without a step.
  c.startapp().show_splash();
  ASSERT_EQ(c.overlays().size(), 1u);
  const AdOverlay& splash = c.overlays()[0];
  EXPECT_EQ(splash.network, "StartApp");
  EXPECT_EQ(splash.kind, "splash");
  f.step(500);
  ASSERT_EQ(c.overlays().size(), 1u);
  // The id is read from the list again rather than through the reference taken before the steps.
  EXPECT_TRUE(c.close_overlay(c.overlays()[0].id));
  EXPECT_TRUE(f.log().contains("ADS: StartApp splash closed"));
  EXPECT_FALSE(c.close_overlay(1));
  c.startapp().show_splash();  // the launch splash shows once per run
  EXPECT_TRUE(c.overlays().empty());
}

// A back press is taken only when an exit ad is ready; otherwise the call returns false. Showing
// the ad does not quit yet: the request to quit comes when its overlay closes.
TEST(AdOverlays, ClosingTheExitAdQuitsTheApplication) {
  SceneFixture f;
  AdClients& c = f.ad_clients();
  c.startapp().set_application_id_provider([] { return std::optional<std::string>("200000001"); });
  EXPECT_FALSE(c.startapp().on_back_pressed("Back"));  // nothing loaded yet
  c.startapp().load_ad();
  f.step(c.fill().latency_frames);
  ASSERT_TRUE(c.startapp().on_back_pressed("Back"));
  EXPECT_FALSE(f.app().quit_requested());
  c.close_overlay(c.overlays().at(0).id);
  EXPECT_TRUE(f.app().quit_requested());
}

TEST(AdClientKeys, IdsAndKeysAreNeverLoggedInFull) {
  SceneFixture f;
  AdClients& c = f.ad_clients();
  const std::string admob_app = "ca-app-pub-5301984721653098~9081726354";
  const std::string sdk_key = "Qm3vX8rT2kLp9WnZ4cHy7JdF1sGb6NaE5uRo0YiKtVwMxBqC3eDj8hSlUf2PgA7z";
  const std::string game_id = "3418275";
  const std::string startapp_id = "208734561";
  c.admob().initialize(admob_app);
  c.applovin().set_sdk_key(sdk_key);
  c.applovin().initialize();
  c.video_ads().initialize(game_id);
  c.startapp().set_application_id_provider([&] { return std::optional<std::string>(startapp_id); });
  c.startapp().load_ad();
  auto banner = c.admob().create_banner("ca-app-pub-5301984721653098/4012937720", kAdSizeSmartBanner, 1);
  banner->load(AdRequest{});
  banner->show();
  // For the banner, only the end of its unit id is searched for, which also catches a log line
  // that holds just that part.
  for (const std::string& secret : {admob_app, sdk_key, game_id, startapp_id, std::string("4012937720")})
    EXPECT_FALSE(f.log().contains_text(secret)) << secret;
  // The masked forms must appear, otherwise the check above would also pass if nothing were
  // logged.
  for (const char* masked : {"****6354", "****gA7z", "****8275", "****4561", "****7720"})
    EXPECT_TRUE(f.log().contains_text(masked)) << masked;
}

TEST(AdClientStates, ClientsWithoutTheirIdOrSupportStayOff) {
  SceneFixture f;
  AdClients& c = f.ad_clients();
  c.applovin().initialize();  // no key
  EXPECT_TRUE(f.log().contains("ADS: AppLovin can't initialise without an SDK key"));
  c.applovin().preload_interstitial();
  // Support is withdrawn before initialising, so even a given id leaves the client uninitialised.
  c.video_ads().set_supported(false);
  c.video_ads().initialize("1234567");
  c.startapp().load_ad();  // no id provider
  EXPECT_TRUE(f.log().contains_text("ADS: StartApp can't initialise"));
  c.startapp().add_banner(StartAppBannerType::Automatic, StartAppBannerPosition::Top);
  // Gives delayed answers time to arrive, so the checks below don't pass merely because it is too
  // early.
  f.step(10);
  EXPECT_FALSE(c.applovin().has_preloaded_interstitial());
  EXPECT_FALSE(c.video_ads().is_initialized());
  EXPECT_FALSE(c.video_ads().is_ready("video"));
  EXPECT_FALSE(c.startapp().ad_loaded());
  EXPECT_FALSE(c.startapp().has_banner(StartAppBannerPosition::Top));
}

TEST(AdClientStates, StartAppReportsAMissingIdOnceAndStartsWhenAnIdAppears) {
  SceneFixture f;
  StartAppClient& startapp = f.ad_clients().startapp();
  std::optional<std::string> id;
  // The function reads the local variable on each call, so setting id later is seen by the next
  // attempt without registering again.
  startapp.set_application_id_provider([&] { return id; });
  startapp.load_ad();
  startapp.show_splash();
  // Two failed attempts, load_ad and show_splash, leave a single log line.
  EXPECT_EQ(std::count_if(f.log().lines().begin(), f.log().lines().end(),
                          [](const std::string& l) { return l.starts_with("ADS: StartApp can't initialise"); }),
            1);
  EXPECT_FALSE(startapp.initialized());
  id = "208734561";
  // The earlier refused splash did not use up the one showing per run, so this one appears.
  startapp.show_splash();
  EXPECT_TRUE(startapp.initialized());
  EXPECT_EQ(startapp.application_id(), "208734561");
  EXPECT_TRUE(f.log().contains("ADS: StartApp splash shown"));
}

TEST(AdClientStates, AVideoPlacementLoadsAgainAfterItsShow) {
  SceneFixture f;
  AdClients& c = f.ad_clients();
  c.fill().auto_close_frames = 5;
  c.video_ads().initialize("1234567");
  f.step(c.fill().latency_frames);
  ASSERT_TRUE(c.video_ads().show("video"));
  EXPECT_FALSE(c.video_ads().is_ready("video"));
  EXPECT_FALSE(c.video_ads().show("video"));
  // The overlay closes after 5 frames and the placement then loads again by itself, which takes
  // another full latency. No second initialize is needed.
  f.step(5 + c.fill().latency_frames);
  EXPECT_TRUE(c.video_ads().is_ready("video"));
}

}  // namespace
}  // namespace furrow::testing
