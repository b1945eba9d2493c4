// The ad mediation manager. One instance lives for the whole run, reached
// through Instance(), which may be absent: callers then skip the call. From its
// settings it starts every network its sequences name; each place in the game
// asks for the ad of a numbered sequence (0 pause, 1 navigation, 2 mission end),
// which shows the next network of that sequence's rotation or, when that one
// has nothing ready, the sequence's fail-over network. It also runs the AdMob
// banner, owns the promo interstitial, opens the store and more-games pages and
// asks StartApp for its splash. When the maker's ads-switch list turns ads off
// for this application, no sequence, splash or banner shows for the run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ads/AdEnums.h"
#include "ads/AdSequence.h"
#include "platform/adclients/AnalyticsClient.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Reflect.h"

namespace furrow {

class AdClients;
class AdMob;
class CrossPromo;

class TovaloSdk : public Behaviour {
  FURROW_BEHAVIOUR(TovaloSdk)

 public:
  TovaloSdk();
  ~TovaloSdk() override;

  // The single manager (found in the loaded scenes on first use), or nullptr when none exists.
  static TovaloSdk* Instance();

  // Shows the ad of a sequence; an id outside the list, or ads switched off, does nothing.
  void ShowSequence(int sequenceId);
  // Tries to show one network now; true when it showed (or counts as shown).
  bool showAdNetwork(AdNetwork currNetwork);
  // The AdMob banner requested at start-up (nothing when there is none).
  void ShowBanner();
  void HideBanner();
  void initializeAdmobBanner();
  // This application's page in the store the build is for.
  void RateUs();
  void MoreFun();
  // StartApp's splash; calling it again (in the same frame or later) adds none.
  void ShowSplashAd();
  void SetGenderAge(AnalyticsGender gender, int age);
  void LogScreen(const std::string& title);

  bool ShowAdmobInterstitial();
  // The promo interstitial, when it has a game with its picture ready.
  bool showMerrowInterstitial();
  bool ShowAdmobRewardedVideo();
  bool ShowApplovin();
  bool ShowVideoAd();
  bool isVideoRewardedAvailable() { return true; }
  bool ShowVideoRewardedAd();

  // Lets the world's StartApp client read its application id from the manager.
  static void LinkStartApp(World& world);

  // --- settings (scene data) and run-time state ---
  std::string ProductName;
  std::string BundleID;
  AndroidStore StoreName = AndroidStore::Google;
  std::vector<AdSequence> adSequences;
  BannerSize admobBannerSize = BannerSize::SmartBanner;
  int admobBannerPosition = 0;  // AdMob screen anchor: top 0, bottom 1, ...
  bool initialized = false;
  int StartAppBannerType = 0;      // automatic 0, standard 1, 3D 2; not read
  int StartAppBannerPosition = 0;  // bottom 0, top 1; not read
  std::string bundleIdentifier;
  AndroidStore androidStore = AndroidStore::Google;
  std::string gpMoreFunURL;
  std::string gpAdmobBannerID;
  std::string gpAdmobInterstitialID;
  std::string gpAdmobRewardedID;
  std::string gpVideoAdsID;
  std::string gpStartAppApplicationID;
  std::string gpApplovinSdkKey;
  // Store page addresses; RateUs appends the application identifier.
  std::string googlePlayPrefix;
  std::string amazonStorePrefix;
  std::string moreFunURL;
  std::string rateUsURL;
  std::string admobBannerID, admobInterstitialID, admobRewardedID, videoAdsID, applovinSdkKey;
  bool initAdmobBanner = false;
  bool initAdmobInterstitial = false;
  bool initAdmobRewarded = false;
  std::string store;
  static inline Ref<TovaloSdk> _instance;
  TemplateRef CrossPromo;  // the promo interstitial's template
  Ref<::furrow::CrossPromo> crossPromo;
  std::unique_ptr<AdMob> adMob;

 protected:
  void on_create() override;
  void on_update() override;

 private:
  // The remote ads switch says "false" for this application (logged once).
  bool ads_switched_off();
  void initialize();
  void initAdNetwork(AdNetwork adNetwork);
  void runFailOver(AdNetwork current, AdNetwork failOver);
  AdClients* clients();
  bool initializing_ = false;
  bool reported_no_clients_ = false;
  bool reported_switched_off_ = false;
  static inline int live_count_ = 0;  // managers that exist, in any world
};

}  // namespace furrow
