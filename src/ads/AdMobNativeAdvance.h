// One custom-template native ad from AdMob, drawn into a raw image; a button
// in the scene passes the player's tap on to the ad (AdClicked).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/adclients/AdMobClient.h"
#include "platform/core/Behaviour.h"
#include "platform/ui/Widgets.h"

namespace furrow {

class AdMobNativeAdvance : public Behaviour {
  FURROW_BEHAVIOUR(AdMobNativeAdvance)

 public:
  static constexpr int NATIVE_AD_TEMPLATE_1 = 10063170;
  static constexpr int NATIVE_AD_TEMPLATE_2 = 10085730;
  static constexpr const char* TemplateId = "10085730";

  // Settings: the AdMob application and the custom-template native unit.
  std::string AdMobAppId;
  std::string AdUnitId;
  Ref<Image> imgMain;  // where the ad's image is drawn

  // Reports a tap on the ad's main image, then its impression (nothing before an ad arrived).
  void AdClicked();

  void HandleCustomNativeAdLoaded(const std::shared_ptr<CustomNativeTemplateAd>& ad);
  void HandleNativeAdFailedToLoad(const std::string& message);
  // Never subscribed: the request registers no click callback.
  void HandleCustomNativeAdClicked(const std::shared_ptr<CustomNativeTemplateAd>& ad, const std::string& assetName);

 protected:
  void on_start() override;
  void on_update() override;

 private:
  void RequestNativeAd();

  bool adLoaded = false;
  std::shared_ptr<CustomNativeTemplateAd> customNativeTemplateAd;
  std::shared_ptr<const Picture> mainImageTexture;
  std::string headline;
  std::shared_ptr<NativeAdLoader> loader_;
  std::vector<AdSubscription> subs_;
};

}  // namespace furrow
