/*
 * Keeps one ad manager alive across scene loads and routes the game's ad calls through it to the
 * networks. The first manager to be created, or to be found by Instance(), becomes the shared one
 * and is initialized: it copies its settings, builds the promo, requests the banner and prepares
 * each network its sequences name. ShowSequence then takes the next network in a rotation, and a
 * false result from showing it leads to the sequence's fallback. Sequences, the banner and the
 * splash ad first consult the remote ads switch.
 */
#include "ads/TovaloSdk.h"

#include <optional>

#include "ads/AdMob.h"
#include "platform/adclients/AdClients.h"
#include "platform/adclients/AppLovinClient.h"
#include "platform/adclients/StartAppClient.h"
#include "platform/adclients/VideoAdsClient.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/SceneLoader.h"
#include "promo/CrossPromo.h"
#include "promo/MerrowServerAds.h"

namespace furrow {

namespace {

// On an empty result the caller requests no banner.
std::optional<AdSize> ad_size(BannerSize s) {
  switch (s) {
    case BannerSize::Banner: return AdSize{320, 50, false};
    case BannerSize::MediumRectangle: return AdSize{300, 250, false};
    case BannerSize::IABBanner: return AdSize{468, 60, false};
    case BannerSize::Leaderboard: return AdSize{728, 90, false};
    case BannerSize::SmartBanner: return kAdSizeSmartBanner;
  }
  return std::nullopt;  // a stored value outside the enumeration
}

}  // namespace

void TovaloSdk::reflect(Reflector<TovaloSdk>& r) {
  r.field("ProductName", &TovaloSdk::ProductName)
      .field("BundleID", &TovaloSdk::BundleID)
      .field("StoreName", &TovaloSdk::StoreName)
      .field("adSequences", &TovaloSdk::adSequences)
      .field("admobBannerSize", &TovaloSdk::admobBannerSize)
      .field("admobBannerPosition", &TovaloSdk::admobBannerPosition)
      .field("gpMoreFunURL", &TovaloSdk::gpMoreFunURL)
      .field("gpAdmobBannerID", &TovaloSdk::gpAdmobBannerID)
      .field("gpAdmobInterstitialID", &TovaloSdk::gpAdmobInterstitialID)
      .field("gpAdmobRewardedID", &TovaloSdk::gpAdmobRewardedID)
      .field("gpVideoAdsID", &TovaloSdk::gpVideoAdsID)
      .field("gpStartAppApplicationID", &TovaloSdk::gpStartAppApplicationID)
      .field("gpApplovinSdkKey", &TovaloSdk::gpApplovinSdkKey)
      .field("googlePlayPrefix", &TovaloSdk::googlePlayPrefix)
      .field("amazonStorePrefix", &TovaloSdk::amazonStorePrefix)
      .field("CrossPromo", &TovaloSdk::CrossPromo)
      .operation("ShowSequence", &TovaloSdk::ShowSequence)
      .operation("ShowBanner", &TovaloSdk::ShowBanner)
      .operation("HideBanner", &TovaloSdk::HideBanner)
      .operation("initializeAdmobBanner", &TovaloSdk::initializeAdmobBanner)
      .operation("ShowSplashAd", &TovaloSdk::ShowSplashAd)
      .operation("RateUs", &TovaloSdk::RateUs)
      .operation("MoreFun", &TovaloSdk::MoreFun)
      .operation("LogScreen", &TovaloSdk::LogScreen);
}
FURROW_IMPLEMENT(TovaloSdk)

TovaloSdk::TovaloSdk() : admobBannerSize(BannerSize::SmartBanner), adMob(std::make_unique<AdMob>()) { ++live_count_; }

// Balances the constructor's increment; Instance() searches the worlds only while this count is
// above zero.
TovaloSdk::~TovaloSdk() { --live_count_; }

// ---- single instance ----

TovaloSdk* TovaloSdk::Instance() {
  // Callers ask every frame; with no manager at all there is nothing to search for.
  if (!_instance && live_count_ > 0) {
    // Reached when a manager exists but has not been made the instance, for example when
    // Instance() is called before its on_create. Managers waiting to be destroyed are passed over,
    // so a rejected duplicate is not adopted.
    for (World* w : live_worlds()) {
      for (TovaloSdk* found : w->find_components<TovaloSdk>()) {
        if (found->object().destroy_pending()) continue;
        _instance = Ref<TovaloSdk>(found);
        w->keep_across_loads(found->object());
        break;
      }
      if (_instance) break;
    }
  }
  TovaloSdk* i = _instance.get();
  // Initializing here covers a manager found by the search. A call made from within initialize
  // returns at once and gets the manager while it is still being set up.
  if (i) i->initialize();
  return i;
}

void TovaloSdk::on_create() {
  adMob->connect(world());
  App& app = world().app();
  app.set_sleep_timeout(-1);
  // The application's own id and product name replace whatever the scene stored in these two
  // fields.
  bundleIdentifier = BundleID = app.app_id();
  ProductName = app.product_name();
  LinkStartApp(world());
  if (!_instance) {
    // Set before initialize, so that a nested Instance() call finds this manager without
    // searching.
    _instance = Ref<TovaloSdk>(this);
    initialize();
    world().keep_across_loads(object());
  } else if (_instance.get() != this) {
    // A scene loaded again brings its manager again: the first one stays.
    world().destroy(object());
  }
}

// The provider captures nothing and asks for the manager each time it runs, so it does not depend
// on the object that linked it. It yields no id while there is no manager, and calling it may
// itself initialize one.
void TovaloSdk::LinkStartApp(World& world) {
  if (AdClients* c = world.service<AdClients>())
    c->startapp().set_application_id_provider([]() -> std::optional<std::string> {
      TovaloSdk* i = Instance();
      if (!i) return std::nullopt;
      return i->gpStartAppApplicationID;
    });
}

AdClients* TovaloSdk::clients() {
  AdClients* c = world().service<AdClients>();
  if (!c && !reported_no_clients_) {
    reported_no_clients_ = true;
    log_error("ADS", "TovaloSdk on '" + object().path() + "': no ad clients are installed; no network shows");
  }
  return c;
}

// ---- start-up ----

void TovaloSdk::initialize() {
  // The promo copy is built while this runs; its hooks may reach Instance() again.
  if (initialized || initializing_) return;
  initializing_ = true;
  // Repeated from on_create because Instance() can initialize a manager whose on_create has not
  // run yet.
  adMob->connect(world());
  // Requests and pages read these copies, so changing a copied gp setting after this point has no
  // effect. The StartApp id is not copied; its provider reads the setting itself.
  store = "google";
  moreFunURL = gpMoreFunURL;
  admobBannerID = gpAdmobBannerID;
  admobInterstitialID = gpAdmobInterstitialID;
  admobRewardedID = gpAdmobRewardedID;
  videoAdsID = gpVideoAdsID;
  applovinSdkKey = gpApplovinSdkKey;

  // A missing promo does not stop the start-up: crossPromo stays empty, showing it returns false,
  // and a sequence moves on to its fallback.
  if (!CrossPromo) {
    log_error("ADS",
              "TovaloSdk on '" + object().path() + "': no CrossPromo template; the promo interstitial shows nothing");
  } else if (SceneObject* copy = instantiate(world(), CrossPromo, Vec3{}, Quat::identity(), &object())) {
    crossPromo = Ref<::furrow::CrossPromo>(copy->get_component_in_children<::furrow::CrossPromo>(true));
    if (!crossPromo)
      log_error("ADS", "TovaloSdk on '" + object().path() + "': template '" + CrossPromo.name +
                           "' has no CrossPromo; the promo interstitial shows nothing");
  }

  initializeAdmobBanner();
  // Networks may repeat. With ADMOBINTERSTITIAL in two sequences and as a fallback, initAdNetwork
  // is called three times for it but requests one ad.
  for (const AdSequence& s : adSequences) {
    for (AdNetwork n : s.adSequence) initAdNetwork(n);
    initAdNetwork(s.failOver);
  }
  initialized = true;
  initializing_ = false;
}

void TovaloSdk::initializeAdmobBanner() {
  if (initAdmobBanner) return;
  if (std::optional<AdSize> size = ad_size(admobBannerSize))
    adMob->RequestBanner(admobBannerID, *size, admobBannerPosition);
  // Set even when the size was unknown or no client answered, so the banner is requested at most
  // once per manager.
  initAdmobBanner = true;
}

// The AdMob cases are guarded by flags and video ads by the client's own state. AppLovin has no
// guard here, so its three calls run again for each mention, with the key set before initialize.
void TovaloSdk::initAdNetwork(AdNetwork adNetwork) {
  switch (adNetwork) {
    case AdNetwork::ADMOBINTERSTITIAL:
      if (!initAdmobInterstitial) {
        initAdmobInterstitial = true;
        adMob->RequestInterstitial(admobInterstitialID);
      }
      break;
    case AdNetwork::ADMOBREWARDEDVIDEO:
      if (!initAdmobRewarded) {
        initAdmobRewarded = true;
        adMob->RequestRewardBasedVideo(admobRewardedID);
      }
      break;
    case AdNetwork::APPLOVIN:
      if (AdClients* c = clients()) {
        c->applovin().set_sdk_key(applovinSdkKey);
        c->applovin().initialize();
        // Its first turn finds an interstitial ready, as the other networks' do.
        c->applovin().preload_interstitial();
      }
      break;
    case AdNetwork::VIDEOADS:
      if (AdClients* c = clients(); c && c->video_ads().is_supported() && !c->video_ads().is_initialized())
        c->video_ads().initialize(videoAdsID);
      break;
    default: break;  // EMPTY and the promo interstitial (it loads itself) need nothing
  }
}

// ---- sequences ----

bool TovaloSdk::ads_switched_off() {
  // Ads stay on while there is no switch object; only one with adsEnabling false turns them off.
  MerrowServerAds* remote = MerrowServerAds::Instance();
  if (!remote || remote->adsEnabling) return false;
  if (!reported_switched_off_) {
    reported_switched_off_ = true;
    log_line("ADS: the ads-switch list turns ads off for this application; no full-screen ad or banner shows");
  }
  return true;
}

void TovaloSdk::on_update() {
  // The list may arrive after the menu showed the banner.
  if (adMob && adMob->bannerView && adMob->bannerView->shown() && ads_switched_off()) adMob->bannerView->hide();
}

void TovaloSdk::ShowSequence(int sequenceId) {
  if (ads_switched_off()) return;
  if (sequenceId < 0 || sequenceId >= static_cast<int>(adSequences.size())) return;
  AdSequence& s = adSequences[static_cast<std::size_t>(sequenceId)];
  const int length = static_cast<int>(s.adSequence.size());
  if (length == 0) return;  // scene data must give every sequence a network
  // Brings any stored count into the range 0 to length - 1. With three networks, 4 gives 1, and -1
  // gives 2, where a single remainder would leave -1.
  const int at = ((s.Count() % length) + length) % length;
  AdNetwork network = s.adSequence[static_cast<std::size_t>(at)];
  // The skipped call does not advance the rotation. For two networks A and B, the calls show
  // nothing, A, B, then A again. IsFirst clears its flag when read, so it is asked only if
  // skipFirst is set.
  if (s.skipFirst && s.IsFirst()) return;
  // Advanced before the show, so a network that fails still uses up its turn. The number logged
  // next is the new index: showing entry 0 of 2 logs 1.
  s.Count((at + 1) % length);
  log_line(std::to_string(s.Count()));
  log_line(network_name(network));
  if (!showAdNetwork(network)) runFailOver(network, s.failOver);
}

// Nothing more is tried when the fallback is the network that just failed. EMPTY as the fallback
// counts as a success, which ends the sequence quietly. The second attempt follows whatever
// request the first one made, and its result is not used.
void TovaloSdk::runFailOver(AdNetwork current, AdNetwork failOver) {
  log_line("Failed: " + network_name(current));
  if (failOver == current) return;
  bool r = showAdNetwork(failOver);
  log_line(std::string("fail over result ") + (r ? "True" : "False"));
  if (!r) showAdNetwork(failOver);
}

bool TovaloSdk::showAdNetwork(AdNetwork currNetwork) {
  switch (currNetwork) {
    case AdNetwork::ADMOBINTERSTITIAL: return ShowAdmobInterstitial();
    case AdNetwork::MERROWINTERSTITIAL: return showMerrowInterstitial();
    case AdNetwork::ADMOBREWARDEDVIDEO: return ShowAdmobRewardedVideo();
    case AdNetwork::APPLOVIN: return ShowApplovin();
    case AdNetwork::VIDEOADS: return ShowVideoAd();
    default: return true;  // EMPTY and unknown values never fail
  }
}

bool TovaloSdk::ShowAdmobInterstitial() {
  bool shown = adMob->ShowInterstitial();
  // Requested whether or not the ad was shown, so a load that failed earlier is tried again for
  // the next turn.
  adMob->RequestInterstitial(admobInterstitialID);
  return shown;
}

bool TovaloSdk::showMerrowInterstitial() { return crossPromo && crossPromo->show_if_ready(); }

bool TovaloSdk::ShowAdmobRewardedVideo() {
  bool shown = false;
  // The pointer is null until a first request has reached a client; the request below sets it, so
  // a later turn can find the video.
  if (adMob->rewardBasedVideo && adMob->rewardBasedVideo->is_loaded()) shown = adMob->rewardBasedVideo->show();
  adMob->RequestRewardBasedVideo(admobRewardedID);
  return shown;
}

bool TovaloSdk::ShowApplovin() {
  AdClients* c = clients();
  if (!c) return false;
  AppLovinClient& applovin = c->applovin();
  // Asked for on both sides of the show: the first call covers a turn with nothing ready, the
  // second prepares the next turn.
  applovin.preload_interstitial();
  bool shown = applovin.has_preloaded_interstitial() && applovin.show_interstitial();
  applovin.preload_interstitial();
  return shown;
}

bool TovaloSdk::ShowVideoAd() {
  AdClients* c = clients();
  // A missing client or an ad that is not ready gives false, which sends the sequence to its
  // fallback.
  bool shown = c && c->video_ads().is_ready("video") && c->video_ads().show("video");
  log_line("Please use admob mediation");
  return shown;
}

bool TovaloSdk::ShowVideoRewardedAd() {
  log_line("Please use admob mediation");
  return true;
}

// ---- banner, pages, splash, analytics ----

void TovaloSdk::ShowBanner() {
  if (!adMob || !adMob->bannerView) return;
  if (ads_switched_off()) {
    // Hides a banner that may have been shown before the switch list arrived.
    adMob->bannerView->hide();
    return;
  }
  initializeAdmobBanner();
  adMob->bannerView->show();
}

void TovaloSdk::HideBanner() {
  if (!adMob || !adMob->bannerView) return;
  adMob->bannerView->hide();
}

void TovaloSdk::RateUs() {
  const std::string& id = world().app().app_id();
  // The page address is the chosen store's prefix followed by the application id. A stored value
  // outside the two stores opens nothing.
  switch (StoreName) {
    case AndroidStore::Google: world().app().open_url(googlePlayPrefix + id); break;
    case AndroidStore::Amazon: world().app().open_url(amazonStorePrefix + id); break;
    default: break;
  }
}

void TovaloSdk::MoreFun() {
  if (StoreName == AndroidStore::Google || StoreName == AndroidStore::Amazon) world().app().open_url(moreFunURL);
}

void TovaloSdk::ShowSplashAd() {
  if (ads_switched_off()) return;
  AdClients* c = clients();
  if (c) c->startapp().show_splash();
}

void TovaloSdk::SetGenderAge(AnalyticsGender gender, int age) {
  AdClients* c = clients();
  // Worked out before the client test because the log line needs it either way: age 30 in 2024
  // gives 1994.
  int birth_year = local_year() - age;
  if (c) {
    c->analytics().set_gender(gender);
    c->analytics().set_birth_year(birth_year);
  }
  log_line(std::string("Gender set : ") + analytics_gender_name(gender) + " Birth year: " + std::to_string(birth_year));
}

void TovaloSdk::LogScreen(const std::string& title) {
  if (AdClients* c = clients()) c->analytics().custom_event(title);
}

}  // namespace furrow
