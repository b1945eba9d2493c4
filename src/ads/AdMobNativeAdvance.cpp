/*
 * Loads one custom-template native ad at start and draws its image into the scene. The load
 * handler only stores the ad and raises adLoaded; the next on_update does the drawing, once for
 * each ad that arrives. Taps come in through AdClicked and are passed to the stored ad, which
 * stays available after it is drawn.
 */
#include "ads/AdMobNativeAdvance.h"

#include "platform/adclients/AdClients.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace furrow {

void AdMobNativeAdvance::reflect(Reflector<AdMobNativeAdvance>& r) {
  r.field("AdMobAppId", &AdMobNativeAdvance::AdMobAppId)
      .field("AdUnitId", &AdMobNativeAdvance::AdUnitId)
      .field("imgMain", &AdMobNativeAdvance::imgMain)
      .operation("AdClicked", &AdMobNativeAdvance::AdClicked);
}
FURROW_IMPLEMENT(AdMobNativeAdvance)

void AdMobNativeAdvance::on_start() {
  AdClients* clients = world().service<AdClients>();
  if (!clients) {
    log_error("ADS", "AdMobNativeAdvance on '" + object().path() + "': no ad clients are installed");
    return;
  }
  // The application is initialized before its first ad is requested.
  clients->admob().initialize(AdMobAppId);
  adLoaded = false;
  RequestNativeAd();
}

// Relies on on_start having found the clients, since the service is dereferenced without a test.
// Handlers are attached before load, so an early answer is not missed.
void AdMobNativeAdvance::RequestNativeAd() {
  AdClients& clients = *world().service<AdClients>();
  loader_ = clients.admob().create_native_loader(AdUnitId, {TemplateId});
  subs_.clear();
  subs_.push_back(loader_->custom_template_ad_loaded.subscribe(
      [this](const std::shared_ptr<CustomNativeTemplateAd>& ad) { HandleCustomNativeAdLoaded(ad); }));
  subs_.push_back(loader_->failed_to_load.subscribe([this](const std::string& m) { HandleNativeAdFailedToLoad(m); }));
  loader_->load(AdRequest{});
  // The unit is masked like every id we log.
  log_line("Ad ID : " + mask_id(loader_->unit()));
}

// The flag tells on_update that customNativeTemplateAd is set, so the pointer must be stored
// whenever the flag is raised.
void AdMobNativeAdvance::HandleCustomNativeAdLoaded(const std::shared_ptr<CustomNativeTemplateAd>& ad) {
  customNativeTemplateAd = ad;
  adLoaded = true;
}

void AdMobNativeAdvance::HandleNativeAdFailedToLoad(const std::string& message) {
  log_line("Ad Loader fail event received with message: " + message);
}

void AdMobNativeAdvance::HandleCustomNativeAdClicked(const std::shared_ptr<CustomNativeTemplateAd>&,
                                                     const std::string& assetName) {
  log_line("Native ad asset with name " + assetName + " was clicked.");
}

void AdMobNativeAdvance::on_update() {
  if (!adLoaded) return;
  // Cleared first: a scene without imgMain reports that once, not every frame.
  adLoaded = false;
  mainImageTexture = customNativeTemplateAd->image("Image2");
  headline = customNativeTemplateAd->text("Headline");
  const std::string& id = customNativeTemplateAd->template_id();
  log_line("temlate id : " + id);
  for (const std::string& name : customNativeTemplateAd->asset_names()) log_line("available assets name : " + name);
  // The ad reports its template as text, so the numeric constants are converted to compare.
  // TemplateId, the one requested, equals the second constant. With an id matching neither, the
  // image and headline are stored but nothing is drawn.
  if (id == std::to_string(NATIVE_AD_TEMPLATE_1)) {
    imgMain->set_picture(mainImageTexture);
    log_line("template 1 displayed");
  } else if (id == std::to_string(NATIVE_AD_TEMPLATE_2)) {
    log_line("template 2 displayed");
    imgMain->set_picture(mainImageTexture);
  }
}

void AdMobNativeAdvance::AdClicked() {
  if (!customNativeTemplateAd) return;
  customNativeTemplateAd->perform_click("MainImage");
  customNativeTemplateAd->record_impression();
  log_line("Clicking on native MainImage");
}

}  // namespace furrow
