// The game's thin wrapper around the AdMob client: one banner view, one native
// express view, an interstitial, a house interstitial and the shared
// rewarded-video object. It builds empty requests, subscribes its own handlers
// and only logs; reloading after a show is the manager's job. A plain object,
// owned by the ad manager.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/adclients/AdMobClient.h"

namespace furrow {

class World;

class AdMob {
 public:
  AdMob();
  ~AdMob();
  AdMob(const AdMob&) = delete;
  AdMob& operator=(const AdMob&) = delete;

  // The world whose application and ad clients the requests use.
  void connect(World& world);

  std::shared_ptr<AdView> bannerView;
  std::shared_ptr<AdView> nativeExpressAdView;
  std::shared_ptr<InterstitialAd> interstitial;
  std::shared_ptr<InterstitialAd> houseInterstitial;
  RewardBasedVideoAd* rewardBasedVideo = nullptr;  // the client's shared object
  // When true, a native express view is hidden as soon as it has loaded.
  bool hideNative = false;
  // Test devices; no request carries them.
  std::string note5, lgg2, s6, tab, lgg3, lgg3b;

  void RequestBanner(const std::string& adID, AdSize adSize, int adPosition);
  void ShowAdmobBanner();
  void HideAdmobBanner();
  void RequestNativeExpressAdView(const std::string& adID, int adPosition);
  void ShowAdmobNative();
  void HideAdmobNative();
  void RequestInterstitial(const std::string& adUnitId);
  bool ShowInterstitial();
  void RequestHouseInterstitial(const std::string& adUnitId);
  bool ShowHouseInterstitial();
  void RequestRewardBasedVideo(const std::string& adUnitId);

  // Banner and native express view events.
  void HandleOnAdLoadedNative();
  void HandleOnAdLoaded();
  void HandleOnAdFailedToLoad(const std::string& message);
  void HandleOnAdOpened();
  void HandleOnAdClosed();
  void HandleOnAdLeavingApplication();
  // Rewarded-video events.
  void HandleRewardBasedVideoLoaded();
  void HandleRewardBasedVideoFailedToLoad(const std::string& message);
  void HandleRewardBasedVideoOpened();
  void HandleRewardBasedVideoStarted();
  void HandleRewardBasedVideoRewarded(const AdReward& reward);
  void HandleRewardBasedVideoClosed();
  void HandleRewardBasedVideoLeftApplication();

 private:
  AdMobClient* client();
  // The configured unit, or Google's test unit of the kind in development builds.
  std::string unit_for(const std::string& configured, const char* test_unit) const;
  AdRequest createAdRequest() const { return AdRequest{}; }
  std::vector<AdSubscription> subscribe_view(AdView& view, bool native);
  void subscribe_rewarded(RewardBasedVideoAd& video);
  std::shared_ptr<InterstitialAd> load_interstitial(const std::string& adUnitId);

  World* world_ = nullptr;
  bool reported_missing_ = false;
  std::vector<AdSubscription> banner_subs_, native_subs_;
  // The handlers on the shared rewarded-video object, subscribed by the first
  // RequestRewardBasedVideo only: each event is handled once however often it loads.
  std::vector<AdSubscription> rewarded_subs_;
};

}  // namespace furrow
