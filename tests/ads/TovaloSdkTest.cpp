/*
 * Checks the ad manager: rotation through a sequence's networks, fall-back, the ads switch,
 * banners, the single instance across scenes, store pages and analytics. Most tests load a manager
 * from JSON, settle so that the loads it starts can answer, and capture the log lines of one
 * ShowSequence call. Such a call writes the count first, then the network's name, then what became
 * of it. The manager's instance is class-wide and cleared with each AdsWorld, so tests with a
 * table of cases build a new world per case.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "AdsFixture.h"
#include "ads/AdMob.h"
#include "platform/adclients/AdMobClient.h"
#include "platform/adclients/AnalyticsClient.h"
#include "platform/adclients/StartAppClient.h"
#include "platform/core/Reflect.h"
#include "promo/CrossPromo.h"
#include "promo/MerrowServerAds.h"

namespace furrow::testing {
namespace {

// Matches whole lines; a longer line that merely contains the text doesn't count.
bool has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Counts loads asked for since the world began, whether or not they filled. Callers compare it
// before and after a call, since the manager already loads one at start.
int interstitial_loads(AdsWorld& w) {
  const auto& loads = w.f.ad_clients().admob().loads();
  return static_cast<int>(
      std::count_if(loads.begin(), loads.end(), [](const AdLoadRecord& r) { return r.kind == "interstitial"; }));
}

using TovaloSdkTest = AdsTest;

// The logged count is the one after the step forward, while the network shown is the one before
// it. With two networks the first shown call logs (0 + 1) % 2 = 1 and names entry 0, the next logs
// (1 + 1) % 2 = 0 and names entry 1.
TEST(TovaloSdkRotation, EachCallShowsTheNextNetworkAndTheFirstCallIsSkippedWhenAsked) {
  struct Case {
    bool skipFirst;
    std::vector<std::string> shown;   // network named by each call, "" for none
    std::vector<std::string> counts;  // count logged by each call
  };
  // A skipped call doesn't move the count: in the first case call 2 logs "1" and shows the first
  // network, just as call 1 does in the second case.
  const Case cases[] = {
      {true,
       {"", "ADMOBINTERSTITIAL", "MERROWINTERSTITIAL", "ADMOBINTERSTITIAL", "MERROWINTERSTITIAL"},
       {"", "1", "0", "1", "0"}},
      {false,
       {"ADMOBINTERSTITIAL", "MERROWINTERSTITIAL", "ADMOBINTERSTITIAL", "MERROWINTERSTITIAL"},
       {"1", "0", "1", "0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skipFirst ? "skipFirst true" : "skipFirst false");
    AdsWorld w;
    // Comes before load_manager because the manager's promo starts fetching from these hosts. Both
    // networks must be ready, or fall-back lines would mix into the rotation.
    w.serve_promo();
    TovaloSdk& sdk = w.load_manager(std::string(R"([{"adSequence": ["ADMOBINTERSTITIAL", "MERROWINTERSTITIAL"],
        "failOver": "MERROWINTERSTITIAL", "skipFirst": )") +
                                    (c.skipFirst ? "true" : "false") + "}]");
    ASSERT_TRUE(w.promo_ready(sdk));
    w.settle();
    for (std::size_t k = 0; k < c.shown.size(); ++k) {
      SCOPED_TRACE("call " + std::to_string(k + 1));
      std::vector<std::string> lines = w.lines_of([&] { sdk.ShowSequence(0); });
      if (c.shown[k].empty()) {
        // A skipped call is silent, without even the count.
        EXPECT_TRUE(lines.empty());
      } else {
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], c.counts[k]);
        EXPECT_EQ(lines[1], c.shown[k]);
        EXPECT_EQ(has(lines, "ADS: AdMob interstitial shown"), c.shown[k] == "ADMOBINTERSTITIAL");
        EXPECT_FALSE(has(lines, "Failed: " + c.shown[k]));
      }
      w.settle();  // the fresh interstitial loads before the next call
    }
  }
}

// Compares every line of one call. When the named network isn't ready, the manager logs the
// failure, tries the fall-back and logs its result; if that is False it tries the fall-back one
// more time without a second result line. A fall-back equal to the failed network isn't tried at
// all.
TEST(TovaloSdkFailOver, AnUnreadyNetworkFallsBackOnceAndRetriesAFailedFallBack) {
  struct Case {
    const char* name;
    const char* fill;
    const char* sequence;
    std::vector<std::string> lines;  // every line the call writes, in order
  };
  // With a single network the count is (0 + 1) % 1 = 0, hence "0" first in each list. The retry
  // shows in the VIDEOADS case, where its message stands both before and after the False result.
  // The promo has no message of its own, so its second try leaves no trace.
  const Case cases[] = {
      {"fail-over to the same network stops",
       "admob=none",
       R"(["ADMOBINTERSTITIAL"], "failOver": "ADMOBINTERSTITIAL")",
       {"0", "ADMOBINTERSTITIAL", "Failed: ADMOBINTERSTITIAL"}},
      {"AppLovin unready, interstitial loaded",
       "applovin=none",
       R"(["APPLOVIN"], "failOver": "ADMOBINTERSTITIAL")",
       {"0", "APPLOVIN", "Failed: APPLOVIN", "ADS: AdMob interstitial shown", "fail over result True"}},
      {"a failed fall-back is tried once more",
       "applovin=none,videoads=none",
       R"(["APPLOVIN"], "failOver": "VIDEOADS")",
       {"0", "APPLOVIN", "Failed: APPLOVIN", "Please use admob mediation", "fail over result False",
        "Please use admob mediation"}},
      {"AppLovin's first turn finds the interstitial preloaded at start",
       "all=ready",
       R"(["APPLOVIN"], "failOver": "ADMOBINTERSTITIAL")",
       {"0", "APPLOVIN", "ADS: AppLovin interstitial shown"}},
      {"EMPTY never fails", "all=none", R"(["EMPTY"], "failOver": "ADMOBINTERSTITIAL")", {"0", "EMPTY"}},
      {"the promo with nothing loaded falls back",
       "all=none",
       R"(["MERROWINTERSTITIAL"], "failOver": "ADMOBINTERSTITIAL")",
       {"0", "MERROWINTERSTITIAL", "Failed: MERROWINTERSTITIAL", "fail over result False"}},
      {"a fall-back to the promo with nothing loaded fails",
       "applovin=none",
       R"(["APPLOVIN"], "failOver": "MERROWINTERSTITIAL")",
       {"0", "APPLOVIN", "Failed: APPLOVIN", "fail over result False"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdsWorld w;
    std::string why;
    auto fill = AdFill::parse(c.fill, why);
    ASSERT_TRUE(fill) << why;
    // The parsed settings replace the whole fill, including the fixture's 30 frames, so the value
    // is set again here.
    fill->auto_close_frames = 30;
    // Must be in place before the manager loads, because its first requests go out at start.
    w.f.ad_clients().fill() = *fill;
    // Each case's sequence text closes its own array and adds the failOver field; the opening and
    // the skipFirst field are supplied here.
    TovaloSdk& sdk = w.load_manager(std::string(R"([{"adSequence": )") + c.sequence + R"(, "skipFirst": false}])");
    w.settle();
    // Read after settling, so that the interstitial preloaded at start is already included.
    int loads_before = interstitial_loads(w);
    std::vector<std::string> lines = w.lines_of([&] { sdk.ShowSequence(0); });
    EXPECT_EQ(lines, c.lines);
    if (has(c.lines, "ADS: AdMob interstitial shown")) {
      // A fresh interstitial is asked for at once and is ready after its load.
      EXPECT_EQ(interstitial_loads(w), loads_before + 1);
      // Showing used up the old interstitial, and the adapter already holds its replacement, which
      // can't be shown until its load answers.
      EXPECT_FALSE(sdk.adMob->interstitial->is_loaded());
      w.settle();
      EXPECT_TRUE(sdk.adMob->interstitial->is_loaded());
    }
  }
}

// The switch has to work both ways in time: a banner that is already up must go when the list
// arrives, and later calls must show nothing. The "true" case runs the same steps to prove that
// the list alone makes the difference.
TEST(TovaloSdkAdsSwitch, WhenTheListSwitchesThisAppOffNoFullScreenAdOrBannerShows) {
  struct Case {
    const char* adsEnabled;
    bool ads_show;
  };
  for (const Case& c : {Case{"false", false}, Case{"true", true}}) {
    SCOPED_TRACE(std::string("adsEnabled ") + c.adsEnabled);
    AdsWorld w;
    HttpTestServer lists;
    // The entry counts only if its bundleId equals the application id set below.
    lists.serve("/Ads_iOS.xml",
                std::string("<games><count id=\"1\"/><game id=\"1\"><bundleId>com.furrow.tractor.farming"
                            "</bundleId><adsEnabled>") +
                    c.adsEnabled + "</adsEnabled></game></games>");
    w.f.app().settings().app_id = "com.furrow.tractor.farming";
    // Class-wide, so it would otherwise carry over from the case or test before.
    MerrowServerAds::pickGame = 0;
    TovaloSdk& sdk =
        w.load_manager(R"([{"adSequence": ["ADMOBINTERSTITIAL"], "failOver": "EMPTY", "skipFirst": false}])");
    SceneObject& list_reader = w.f.world().create_object("Switch");
    // The address is set before another frame runs, so the reader fetches this list and not its
    // default one.
    list_reader.add_component<MerrowServerAds>().crossPromoXMLUrlWeb = lists.url("/Ads_iOS.xml");
    // The menu shows the banner before the list has arrived.
    sdk.ShowBanner();
    w.settle();
    ASSERT_TRUE(sdk.adMob->bannerView->visible());
    ASSERT_TRUE(step_until(w.f, [&] { return w.f.log().contains_text("Bundle Identifier matched"); }));
    ASSERT_EQ(MerrowServerAds::Instance()->adsEnabling, c.ads_show);
    // One more frame lets the manager act on the switch; the list's arrival and the hiding of the
    // banner are separate steps.
    w.f.step();
    EXPECT_EQ(sdk.adMob->bannerView->visible(), c.ads_show) << "a banner already up goes";

    // Covers each way to put something on screen: a sequence, the banner and the splash.
    std::vector<std::string> lines = w.lines_of([&] {
      sdk.ShowSequence(0);
      sdk.ShowBanner();
      sdk.ShowSplashAd();
    });
    w.settle();
    EXPECT_EQ(has(lines, "ADS: AdMob interstitial shown"), c.ads_show);
    EXPECT_EQ(has(lines, "ADS: StartApp splash shown"), c.ads_show);
    EXPECT_EQ(sdk.adMob->bannerView->visible(), c.ads_show);
    // Several calls are refused in the "false" case, yet the explanation appears once. With ads on
    // it must not appear at all.
    EXPECT_EQ(w.f.log().count("ADS: the ads-switch list turns ads off for this application; no full-screen ad or "
                              "banner shows"),
              c.ads_show ? 0 : 1)
        << "said once";
    // `lists` is declared after the world and so is destroyed first. Removing the reader here,
    // with a frame for the removal to take effect, ends its use of the server while that still
    // exists.
    w.f.world().destroy(list_reader);
    w.f.step();
  }
}

// Three sequences make 0 to 2 the valid ids, so 3 is the first one past the end, and -1 checks the
// lower bound.
TEST_F(TovaloSdkTest, AnIdOutsideTheListDoesNothingAndLeavesEveryCountAlone) {
  TovaloSdk& sdk = load_manager(R"([
      {"adSequence": ["ADMOBINTERSTITIAL", "MERROWINTERSTITIAL"], "failOver": "MERROWINTERSTITIAL"},
      {"adSequence": ["MERROWINTERSTITIAL"], "failOver": "MERROWINTERSTITIAL"},
      {"adSequence": ["ADMOBINTERSTITIAL"], "failOver": "MERROWINTERSTITIAL", "skipFirst": false}])");
  settle();
  EXPECT_TRUE(lines_of([&] {
                sdk.ShowSequence(3);
                sdk.ShowSequence(-1);
                sdk.ShowSequence(1000);
              }).empty());
  for (const AdSequence& s : sdk.adSequences) EXPECT_EQ(s.Count(), 0);
  // The first-call flag is untouched too: sequence 0 still skips its first call.
  EXPECT_TRUE(lines_of([&] { sdk.ShowSequence(0); }).empty());
  // The second call is the first to show. Had the calls with bad ids used up the skip, the call
  // before this one would already have written lines.
  EXPECT_EQ(lines_of([&] { sdk.ShowSequence(0); }).at(1), "ADMOBINTERSTITIAL");
}

TEST_F(TovaloSdkTest, ShowBannerWithoutARequestedBannerDoesNothing) {
  // A stored size outside the enumeration requests no banner, ever.
  TovaloSdk& sdk = load_manager("[]", R"(, "admobBannerSize": 9)");
  settle();
  // The flag is set although no view was made, so it can't stand in for a check that a banner
  // exists.
  EXPECT_TRUE(sdk.initAdmobBanner);
  EXPECT_TRUE(lines_of([&] {
                sdk.ShowBanner();
                sdk.HideBanner();
              }).empty());
  EXPECT_FALSE(sdk.adMob->bannerView);
  EXPECT_TRUE(f.ad_clients().admob().views().empty());
}

// The view exists as soon as the manager is loaded, with its size and position already set, but it
// becomes visible only after its load has answered.
TEST(TovaloSdkBanner, TheBannerRequestedAtStartShowsAndHidesAtItsSizeAndPlace) {
  struct Case {
    const char* size;
    AdSize expected;
  };
  const Case cases[] = {{"Banner", {320, 50, false}},
                        {"MediumRectangle", {300, 250, false}},
                        {"IABBanner", {468, 60, false}},
                        {"Leaderboard", {728, 90, false}},
                        {"SmartBanner", kAdSizeSmartBanner}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    AdsWorld w;
    TovaloSdk& sdk =
        w.load_manager("[]", std::string(R"(, "admobBannerPosition": 1, "admobBannerSize": ")") + c.size + "\"");
    ASSERT_TRUE(sdk.adMob->bannerView);
    AdView& banner = *sdk.adMob->bannerView;
    EXPECT_EQ(banner.size(), c.expected);
    EXPECT_EQ(banner.position(), 1);
    // The wish to show is remembered: the banner appears when the load completes, without a second
    // call.
    sdk.ShowBanner();
    EXPECT_FALSE(banner.visible());  // still loading
    w.settle();
    EXPECT_TRUE(banner.visible());
    sdk.HideBanner();
    EXPECT_FALSE(banner.visible());
  }
}

// Both scenes bring a manager. The first survives the scene change with its count, and the
// newcomer must remove itself without disturbing the class-wide instance.
TEST_F(TovaloSdkTest, ASecondManagerInALaterSceneRemovesItselfAndTheFirstKeepsCounting) {
  use_scenes();
  ASSERT_TRUE(f.world().load_scene({"MainMenu"}));
  TovaloSdk* first = TovaloSdk::Instance();
  ASSERT_NE(first, nullptr);
  settle();
  first->ShowSequence(0);  // skipped: the first call of the run
  EXPECT_EQ(lines_of([&] { first->ShowSequence(0); }).at(1), "ADMOBINTERSTITIAL");
  settle();

  ASSERT_TRUE(f.world().load_scene({"gameplay"}));
  // Gives the second manager a frame to be gone before the managers are counted.
  f.step();
  EXPECT_NE(f.world().find("Level"), nullptr);
  EXPECT_EQ(f.world().find("Menu"), nullptr);
  std::vector<TovaloSdk*> managers = f.world().find_components<TovaloSdk>();
  ASSERT_EQ(managers.size(), 1u);
  EXPECT_EQ(managers[0], first);
  EXPECT_EQ(TovaloSdk::Instance(), first);
  // One shown call has moved the count from 0 to 1, so the next call logs (1 + 1) % 2 = 0 and
  // names the second network. A manager starting afresh would have skipped this call instead.
  EXPECT_EQ(first->adSequences[0].Count(), 1);
  std::vector<std::string> lines = lines_of([&] { first->ShowSequence(0); });
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "0");
  EXPECT_EQ(lines[1], "MERROWINTERSTITIAL");
  // The promo copy lives under the manager, across the load.
  EXPECT_TRUE(first->crossPromo);
  // Being below the manager is what carries the promo copy through a scene change: objects that
  // belong to the old scene are dropped, as "Menu" was.
  EXPECT_TRUE(first->crossPromo->object().transform().is_descendant_of(first->object()));
}

// Each sequence keeps its own first-call flag: sequence 1 still skips its first call after
// sequence 0 has used up its own. Sequence 2 doesn't skip and shows at once.
TEST_F(TovaloSdkTest, TheManagerTemplateAnswersTheThreeSequencesOfTheGame) {
  use_scenes();
  ASSERT_TRUE(f.world().load_scene({"MainMenu"}));
  TovaloSdk* sdk = TovaloSdk::Instance();
  ASSERT_NE(sdk, nullptr);
  ASSERT_EQ(sdk->adSequences.size(), 3u);
  settle();
  EXPECT_TRUE(lines_of([&] { sdk->ShowSequence(0); }).empty());            // pause: first call skipped
  EXPECT_TRUE(lines_of([&] { sdk->ShowSequence(1); }).empty());            // navigation: first call skipped
  std::vector<std::string> end = lines_of([&] { sdk->ShowSequence(2); });  // mission end
  ASSERT_GE(end.size(), 3u);
  EXPECT_EQ(end[1], "ADMOBINTERSTITIAL");
  EXPECT_EQ(end[2], "ADS: AdMob interstitial shown");
}

TEST(TovaloSdkStores, RateUsOpensTheStorePageOfThisApplicationAndMoreFunTheGamesPage) {
  struct Case {
    const char* store;
    std::vector<std::string> opened;  // by RateUs, then MoreFun
  };
  const std::string id = default_app_settings().app_id;
  // RateUs joins the chosen store's prefix and the application id, while MoreFun opens the
  // configured page unchanged. For a store value outside the enumeration neither opens anything,
  // although the prefixes and the page are set.
  const Case cases[] = {
      {"Google", {"https://play.google.com/store/apps/details?id=" + id, "https://example.com/more-games"}},
      {"Amazon", {"https://www.amazon.com/gp/mas/dl/android?p=" + id, "https://example.com/more-games"}},
      {"5", {}},  // a stored value outside the enumeration
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.store);
    AdsWorld w;
    std::vector<std::string> opened;
    w.f.app().set_url_opener([&](const std::string& url) { opened.push_back(url); });
    // The bare 5 goes into the JSON as a number and the store names as quoted strings; the field
    // accepts both forms.
    std::string store = std::string(c.store) == "5" ? "5" : "\"" + std::string(c.store) + "\"";
    TovaloSdk& sdk = w.load_manager("[]", R"(, "gpMoreFunURL": "https://example.com/more-games",
        "googlePlayPrefix": "https://play.google.com/store/apps/details?id=",
        "amazonStorePrefix": "https://www.amazon.com/gp/mas/dl/android?p=", "StoreName": )" +
                                              store);
    sdk.RateUs();
    sdk.MoreFun();
    EXPECT_EQ(opened, c.opened);
  }
}

TEST_F(TovaloSdkTest, RepeatedSplashRequestsShowOneSplashWithTheManagersStartAppId) {
  TovaloSdk& sdk = load_manager("[]");
  // Twelve requests in all, four in each of three frames, so repeats are tested both within a
  // frame and across frames.
  for (int frame = 0; frame < 3; ++frame) {
    for (int i = 0; i < 4; ++i) sdk.ShowSplashAd();
    f.step();
  }
  EXPECT_EQ(f.log().count("ADS: StartApp splash shown"), 1);
  EXPECT_EQ(f.ad_clients().startapp().application_id(), "208734561");
  // Longer than the 30 frames after which overlays close by themselves. The empty list below
  // therefore shows that the first splash is gone and that the new request brought no second one.
  f.step(40);
  sdk.ShowSplashAd();
  EXPECT_TRUE(f.ad_clients().overlays().empty());
}

// The age is turned into a birth year by subtracting it from the local year: with 2000 as the
// local year, 30 gives 1970. The client must receive the same values as the log line.
TEST_F(TovaloSdkTest, GenderAndBirthYearReachAnalyticsAndAreLogged) {
  TovaloSdk& sdk = load_manager("[]");
  sdk.SetGenderAge(AnalyticsGender::Female, 30);
  const int year = local_year() - 30;
  EXPECT_TRUE(f.log().contains("Gender set : Female Birth year: " + std::to_string(year)));
  EXPECT_EQ(f.ad_clients().analytics().gender(), AnalyticsGender::Female);
  EXPECT_EQ(f.ad_clients().analytics().birth_year(), year);
  sdk.LogScreen("MainMenu");
  // The complete event list is compared, so setting gender and birth year must not have added
  // events of its own.
  EXPECT_EQ(f.ad_clients().analytics().events(), std::vector<std::string>{"MainMenu"});
}

// Reaches the manager while the scene is being created, before the manager's own creation.
class EarlyAdCaller : public Behaviour {
  FURROW_BEHAVIOUR(EarlyAdCaller)

 public:
  // Stays null unless Instance() finds the manager during creation.
  TovaloSdk* seen = nullptr;

 protected:
  // Runs when the manager's object exists but its own creation step hasn't come yet, so Instance()
  // can't rely on that step having set the class-wide pointer.
  void on_create() override { seen = TovaloSdk::Instance(); }
};
// Nothing to reflect: the scene only names the class and sets no fields on it.
void EarlyAdCaller::reflect(Reflector<EarlyAdCaller>&) {}
FURROW_IMPLEMENT(EarlyAdCaller)

TEST_F(TovaloSdkTest, InstanceFindsAManagerNotCreatedYetAndItStartsOnce) {
  EXPECT_EQ(TovaloSdk::Instance(), nullptr);  // no manager: callers skip their ad calls
  // Must precede the load, since the scene refers to this class by name.
  types().add(EarlyAdCaller::static_type());
  // The order of the children matters: Caller stands before Ads, so it is created first and its
  // call comes early. Both sit under one root, which is the object that must be kept across loads.
  f.load(R"({"objects": [{"name": "Scene", "children": [
      {"name": "Caller", "components": [{"class": "EarlyAdCaller"}]},
      {"name": "Ads", "components": [{"class": "TovaloSdk", "CrossPromo": "templates/CrossPromoTest.json",
        "adSequences": [{"adSequence": ["ADMOBINTERSTITIAL"], "failOver": "MERROWINTERSTITIAL"}]}]}]}]})");
  TovaloSdk& sdk = f.get<TovaloSdk>("Scene/Ads");
  EXPECT_EQ(f.get<EarlyAdCaller>("Scene/Caller").seen, &sdk);
  EXPECT_EQ(TovaloSdk::Instance(), &sdk);
  EXPECT_TRUE(sdk.initialized);
  EXPECT_TRUE(f.at("Scene").kept_across_loads());  // the root of the manager is kept
  // The start can be set off by the early Instance() call and again by the manager's own creation.
  // One interstitial load and one promo copy show that it ran a single time.
  EXPECT_EQ(interstitial_loads(*this), 1);
  EXPECT_EQ(f.world().find_components<CrossPromo>().size(), 1u);
  EXPECT_EQ(sdk.BundleID, f.app().app_id());
  EXPECT_EQ(f.app().sleep_timeout(), -1);
}

}  // namespace
}  // namespace furrow::testing
