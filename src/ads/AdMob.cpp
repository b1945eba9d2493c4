/*
 * Sends the game's banner, native express, interstitial and rewarded-video requests to the AdMob
 * client found through the connected world. Each request fetches that client and gives up if there
 * is none, then picks the configured unit or Google's test unit, obtains the ad object and starts
 * a load. The views and the rewarded video get log handlers, whose subscriptions are kept here;
 * the interstitials get none and are asked whether they have loaded when it is time to show them.
 * connect must come before the first request, or the request does nothing.
 */
#include "ads/AdMob.h"

#include <charconv>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace furrow {

namespace {

// Google's published test units, used in development builds.
constexpr const char* kTestBanner = "ca-app-pub-3940256099942544/6300978111";
constexpr const char* kTestNativeExpress = "ca-app-pub-3940256099942544/2177258514";
constexpr const char* kTestInterstitial = "ca-app-pub-3940256099942544/1033173712";
constexpr const char* kTestRewarded = "ca-app-pub-3940256099942544/5224354917";

// Shortest text that reads back as the same number ("10", "2.5").
std::string number_text(double v) {
  // A double's shortest form fits easily in 64 characters, so to_string is only a fallback; it
  // would write 10 as "10.000000". to_chars adds no terminator, hence the string built from both
  // ends.
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}

}  // namespace

AdMob::AdMob()
    : note5("3C5E9A7B12D04F6E8A9B0C1D2E3F4A5B"),
      lgg2("7F2A4C6E8B0D1F3A5C7E9B1D3F5A7C9E"),
      s6("a1b2c3d4e5f60718293a4b5c6d7e8f901"),
      tab("0E1D2C3B4A5968778695A4B3C2D1E0F1"),
      lgg3("9A8B7C6D5E4F30211203F4E5D6C7B8A9"),
      lgg3b("5B4A39281706F5E4D3C2B1A098877665") {}

AdMob::~AdMob() = default;

// Only a pointer is kept, so the world must stay alive for as long as requests are made.
void AdMob::connect(World& world) { world_ = &world; }

// Looked up anew for each request, so clients installed after a failed attempt are still found.
// The error is logged once per object, whichever of its two causes is met first.
AdMobClient* AdMob::client() {
  AdClients* clients = world_ ? world_->service<AdClients>() : nullptr;
  if (!clients && !reported_missing_) {
    reported_missing_ = true;
    log_error("ADS", world_ ? "no ad clients are installed: AdMob requests do nothing"
                            : "the AdMob adapter has no world yet: its requests do nothing");
  }
  return clients ? &clients->admob() : nullptr;
}

// With no world the kind of build is unknown, and the configured unit is returned.
std::string AdMob::unit_for(const std::string& configured, const char* test_unit) const {
  return world_ && world_->app().development_build() ? std::string(test_unit) : configured;
}

// The handlers capture this, so they are valid only while this object lives; the callers keep the
// subscriptions in members. Only the loaded event depends on native, because that handler may hide
// the view again.
std::vector<AdSubscription> AdMob::subscribe_view(AdView& view, bool native) {
  std::vector<AdSubscription> subs;
  if (native) subs.push_back(view.loaded_event.subscribe([this] { HandleOnAdLoadedNative(); }));
  else subs.push_back(view.loaded_event.subscribe([this] { HandleOnAdLoaded(); }));
  subs.push_back(view.failed_to_load.subscribe([this](const std::string& m) { HandleOnAdFailedToLoad(m); }));
  subs.push_back(view.opening.subscribe([this] { HandleOnAdOpened(); }));
  subs.push_back(view.closed.subscribe([this] { HandleOnAdClosed(); }));
  subs.push_back(view.leaving_application.subscribe([this] { HandleOnAdLeavingApplication(); }));
  return subs;
}

void AdMob::RequestBanner(const std::string& adID, AdSize adSize, int adPosition) {
  AdMobClient* c = client();
  if (!c) return;
  bannerView = c->create_banner(unit_for(adID, kTestBanner), adSize, adPosition);
  AdRequest request = createAdRequest();
  // Subscribed before load, so that a result reported from inside load would still reach the
  // handlers. Assigning the list also drops the subscriptions to the view this one replaced.
  banner_subs_ = subscribe_view(*bannerView, false);
  bannerView->load(request);
}

void AdMob::ShowAdmobBanner() {
  if (bannerView) bannerView->show();
}

void AdMob::HideAdmobBanner() {
  if (bannerView) bannerView->hide();
}

void AdMob::RequestNativeExpressAdView(const std::string& adID, int adPosition) {
  AdMobClient* c = client();
  if (!c) return;
  // The size is fixed here, unlike the banner's, which the caller chooses.
  nativeExpressAdView =
      c->create_native_express(unit_for(adID, kTestNativeExpress), AdSize{360, 320, false}, adPosition);
  AdRequest request = createAdRequest();
  native_subs_ = subscribe_view(*nativeExpressAdView, true);
  nativeExpressAdView->load(request);
}

void AdMob::ShowAdmobNative() {
  if (nativeExpressAdView) nativeExpressAdView->show();
}

void AdMob::HideAdmobNative() {
  if (nativeExpressAdView) nativeExpressAdView->hide();
}

// Shared by the ordinary and the house interstitial. Null means there was no client, and the
// callers then keep the ad they already hold. A returned ad may still be loading.
std::shared_ptr<InterstitialAd> AdMob::load_interstitial(const std::string& adUnitId) {
  AdMobClient* c = client();
  if (!c) return nullptr;
  auto ad = c->create_interstitial(unit_for(adUnitId, kTestInterstitial));
  ad->load(createAdRequest());
  return ad;
}

void AdMob::RequestInterstitial(const std::string& adUnitId) {
  if (auto ad = load_interstitial(adUnitId)) interstitial = std::move(ad);
}

// False when no ad is held or it has not finished loading; otherwise the answer of show itself.
// The shown ad stays in the member until another request replaces it.
bool AdMob::ShowInterstitial() { return interstitial && interstitial->is_loaded() && interstitial->show(); }

void AdMob::RequestHouseInterstitial(const std::string& adUnitId) {
  if (auto ad = load_interstitial(adUnitId)) houseInterstitial = std::move(ad);
}

bool AdMob::ShowHouseInterstitial() {
  return houseInterstitial && houseInterstitial->is_loaded() && houseInterstitial->show();
}

void AdMob::RequestRewardBasedVideo(const std::string& adUnitId) {
  AdMobClient* c = client();
  if (!c) return;
  // The object belongs to the client, so only its address is kept. The first request finds a null
  // pointer and subscribes; later ones see the same address and go straight to load.
  RewardBasedVideoAd& v = c->reward_based_video();
  // The shared object keeps its handlers across loads: subscribed once, each event logs once.
  if (rewardBasedVideo != &v) {
    rewardBasedVideo = &v;
    subscribe_rewarded(v);
  }
  v.load(createAdRequest(), unit_for(adUnitId, kTestRewarded));
}

void AdMob::subscribe_rewarded(RewardBasedVideoAd& v) {
  // Should the client hand out a different object, the old object's subscriptions go before the
  // new ones are added.
  rewarded_subs_.clear();
  rewarded_subs_.push_back(v.loaded_event.subscribe([this] { HandleRewardBasedVideoLoaded(); }));
  rewarded_subs_.push_back(
      v.failed_to_load.subscribe([this](const std::string& m) { HandleRewardBasedVideoFailedToLoad(m); }));
  rewarded_subs_.push_back(v.opening.subscribe([this] { HandleRewardBasedVideoOpened(); }));
  rewarded_subs_.push_back(v.started.subscribe([this] { HandleRewardBasedVideoStarted(); }));
  rewarded_subs_.push_back(v.rewarded.subscribe([this](const AdReward& r) { HandleRewardBasedVideoRewarded(r); }));
  rewarded_subs_.push_back(v.closed.subscribe([this] { HandleRewardBasedVideoClosed(); }));
  rewarded_subs_.push_back(v.left_application.subscribe([this] { HandleRewardBasedVideoLeftApplication(); }));
}

// ---- handlers: they only log ----

void AdMob::HandleOnAdLoadedNative() {
  log_line("OnAdLoaded event received.");
  // The flag is read when the load ends, not when it is requested, so a change made in between
  // still counts.
  if (hideNative && nativeExpressAdView) nativeExpressAdView->hide();
}
void AdMob::HandleOnAdLoaded() { log_line("OnAdLoaded event received."); }
void AdMob::HandleOnAdFailedToLoad(const std::string& message) { log_line("Interstitial Failed to load: " + message); }
void AdMob::HandleOnAdOpened() { log_line("HandleAdOpened event received"); }
void AdMob::HandleOnAdClosed() { log_line("HandleAdClosed event received"); }
void AdMob::HandleOnAdLeavingApplication() { log_line("HandleAdLeftApplication event received"); }

void AdMob::HandleRewardBasedVideoLoaded() { log_line("HandleRewardBasedVideoLoaded event received"); }
void AdMob::HandleRewardBasedVideoFailedToLoad(const std::string& message) {
  log_line("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
}
void AdMob::HandleRewardBasedVideoOpened() { log_line("HandleRewardBasedVideoOpened event received"); }
void AdMob::HandleRewardBasedVideoStarted() { log_line("HandleRewardBasedVideoStarted event received"); }
void AdMob::HandleRewardBasedVideoRewarded(const AdReward& reward) {
  // An amount of 10 and a type "coins" end the line with "10 coins".
  log_line("HandleRewardBasedVideoRewarded event received for " + number_text(reward.amount) + " " + reward.type);
}
void AdMob::HandleRewardBasedVideoClosed() { log_line("HandleRewardBasedVideoClosed event received"); }
void AdMob::HandleRewardBasedVideoLeftApplication() {
  log_line("HandleRewardBasedVideoLeftApplication event received");
}

}  // namespace furrow
