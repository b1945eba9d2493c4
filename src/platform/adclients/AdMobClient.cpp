/*
 * Plays AdMob's part on top of the AdClients hub. Each load is noted by record(), takes the fill
 * setting as it stands at that moment and queues an answer in the hub, which later marks the ad
 * loaded, raises an event, or both. Views are drawn from their own loaded and shown flags, while
 * interstitials and rewarded videos use up their load by opening a hub overlay. Native loads hand
 * a new ad object to the event's handlers.
 */
#include "platform/adclients/AdMobClient.h"

#include "platform/core/Log.h"

namespace furrow {

namespace {

// Fills every pixel with one opaque RGBA colour; 8 by 4 gives 32 pixels, or 128 bytes.
std::shared_ptr<const Picture> solid_picture(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  auto p = std::make_shared<Picture>();
  p->width = w;
  p->height = h;
  p->rgba.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  for (int i = 0; i < w * h; ++i) p->rgba.insert(p->rgba.end(), {r, g, b, 255});
  return p;
}

std::string size_text(AdSize s) {
  return s.smart ? std::string("smart") : std::to_string(s.width) + "x" + std::to_string(s.height);
}

}  // namespace

const char* ad_position_name(int position) {
  static constexpr const char* kNames[] = {"top",         "bottom",       "top left", "top right",
                                           "bottom left", "bottom right", "centre"};
  // The range check guards the array, as the position is a plain integer from the caller: 6 gives
  // "centre", 7 the fallback text.
  return position >= 0 && position < 7 ? kNames[position] : "an unknown position";
}

// ---- views ----

AdView::AdView(AdMobClient& client, Kind kind, std::string unit, AdSize size, int position)
    : client_(client), kind_(kind), unit_(std::move(unit)), size_(size), position_(position) {}

const char* AdView::label() const { return kind_ == Kind::Banner ? "banner" : "native express"; }

void AdView::load(const AdRequest& request) {
  client_.record(label(), unit_, request);
  bool fills = client_.hub().fills(AdClientKind::AdMob);
  std::string failure = client_.hub().fill().failure_message;
  // Two loads in a row get serials 1 and 2; when the first answer arrives it finds 2 and does
  // nothing. loaded_ isn't cleared, so a view that already has an ad stays visible during a reload
  // and after a failed one.
  std::uint64_t serial = ++load_serial_;
  // The weak pointer lets a view be dropped while its answer waits. It needs the view to be owned
  // by a shared_ptr, as the create methods arrange; the lock then keeps it alive while handlers
  // run.
  client_.hub().after_latency([self = weak_from_this(), fills, failure, serial] {
    auto v = self.lock();
    if (!v || v->load_serial_ != serial) return;
    if (fills) {
      v->loaded_ = true;
      v->loaded_event.raise();
    } else {
      v->failed_to_load.raise(failure);
    }
  });
}

// Only sets the flag, so it may come before or after the load; visible() needs both. Repeated
// calls log nothing.
void AdView::show() {
  if (shown_) return;
  shown_ = true;
  log_line(std::string("ADS: AdMob ") + label() + " shown at " + ad_position_name(position_) + " (" + size_text(size_) +
           ", unit " + mask_id(unit_) + ")");
}

void AdView::hide() {
  if (!shown_) return;
  shown_ = false;
  log_line(std::string("ADS: AdMob ") + label() + " hidden");
}

// The three events are raised at once, in this order, and only for a view that is loaded and
// shown.
void AdView::click() {
  if (!visible()) return;
  opening.raise();
  leaving_application.raise();
  closed.raise();
}

// ---- interstitials ----

void InterstitialAd::load(const AdRequest& request) {
  client_.record("interstitial", unit_, request);
  // A load gives up any ad that was ready. No event follows, so callers ask is_loaded(). If
  // several loads are pending, the first answer settles them and the rest find loading_ false.
  loaded_ = false;
  loading_ = true;
  bool fills = client_.hub().fills(AdClientKind::AdMob);
  client_.hub().after_latency([self = weak_from_this(), fills] {
    auto ad = self.lock();
    if (!ad || !ad->loading_) return;
    ad->loading_ = false;
    ad->loaded_ = fills;
  });
}

bool InterstitialAd::show() {
  if (!loaded_) return false;
  loaded_ = false;
  // No reactions are passed, so closing or tapping this overlay raises nothing.
  client_.hub().open_overlay("AdMob", "interstitial");
  return true;
}

// ---- rewarded video ----

void RewardBasedVideoAd::load(const AdRequest& request, const std::string& unit) {
  client_.record("rewarded video", unit, request);
  unit_ = unit;
  loaded_ = false;
  std::uint64_t serial = ++load_serial_;
  bool fills = client_.hub().fills(AdClientKind::AdMob);
  std::string failure = client_.hub().fill().failure_message;
  // Capturing `this` works because this object is a member of the client the hub owns, and the
  // hub's deliver() runs the answer. The serial drops answers to replaced loads.
  client_.hub().after_latency([this, serial, fills, failure] {
    if (serial != load_serial_) return;
    if (fills) {
      loaded_ = true;
      loaded_event.raise();
    } else {
      failed_to_load.raise(failure);
    }
  });
}

bool RewardBasedVideoAd::show() {
  if (!loaded_) return false;
  loaded_ = false;
  // The reward is copied when the video starts, so changing `reward` during playback doesn't alter
  // what this one pays.
  AdReward paid = reward;
  client_.hub().open_overlay(
      "AdMob", "rewarded video",
      [this, paid] {
        // Both the close control and the automatic close come through here, with the reward raised
        // before closed.
        rewarded.raise(paid);
        closed.raise();
      },
      [this] { left_application.raise(); });
  // Raised after the overlay is open, so handlers already find it in the hub's list.
  opening.raise();
  started.raise();
  return true;
}

// ---- custom-template native ads ----

std::shared_ptr<const Picture> CustomNativeTemplateAd::image(const std::string& asset) const {
  // The first asset with the name wins. nullptr can also mean that the asset exists but holds only
  // text, like the headline.
  for (const auto& a : content_.assets)
    if (a.name == asset) return a.image;
  return nullptr;
}

std::string CustomNativeTemplateAd::text(const std::string& asset) const {
  for (const auto& a : content_.assets)
    if (a.name == asset) return a.text;
  return {};
}

std::vector<std::string> CustomNativeTemplateAd::asset_names() const {
  std::vector<std::string> names;
  for (const auto& a : content_.assets) names.push_back(a.name);
  return names;
}

// The name isn't checked against the ad's assets; it is recorded as given.
void CustomNativeTemplateAd::perform_click(const std::string& asset) {
  clicks_.push_back(asset);
  log_line("ADS: AdMob native ad click on '" + asset + "'");
}

void CustomNativeTemplateAd::record_impression() {
  ++impressions_;
  log_line("ADS: AdMob native ad impression");
}

void NativeAdLoader::load(const AdRequest& request) {
  client_.record("custom native", unit_, request);
  bool fills = client_.hub().fills(AdClientKind::AdMob);
  std::string failure = client_.hub().fill().failure_message;
  // Copied now, so later edits to native_inventory don't reach this load.
  NativeAdContent content = client_.native_inventory;
  client_.hub().after_latency([self = weak_from_this(), fills, failure, content] {
    auto loader = self.lock();
    if (!loader) return;
    // There is no serial here: each load gets its own answer while the loader lives, and three
    // filled loads give three ads. The loader keeps none, so a handler must store the pointer to
    // keep its ad.
    if (fills) loader->custom_template_ad_loaded.raise(std::make_shared<CustomNativeTemplateAd>(content));
    else loader->failed_to_load.raise(failure);
  });
}

// ---- the client ----

AdMobClient::AdMobClient(AdClients& hub) : hub_(hub), rewarded_(*this) {
  native_inventory.template_id = "10085730";
  native_inventory.assets = {
      {"Headline", "Furrow: harvest before sunset", nullptr},
      {"Image2", "", solid_picture(8, 4, 70, 150, 60)},
      {"MainImage", "", solid_picture(8, 8, 200, 160, 40)},
  };
}

void AdMobClient::initialize(const std::string& app_id) {
  // An empty id leaves the earlier state as it was; a later valid call replaces the stored id.
  if (app_id.empty()) {
    log_error("ADS", "AdMob can't initialise without an application id");
    return;
  }
  initialized_ = true;
  app_id_ = app_id;
  log_line("ADS: AdMob initialised (app " + mask_id(app_id) + ")");
}

std::shared_ptr<AdView> AdMobClient::create_banner(const std::string& unit, AdSize size, int position) {
  auto v = std::make_shared<AdView>(*this, AdView::Kind::Banner, unit, size, position);
  // Only a weak pointer is kept: the caller owns the view, and it leaves views() when the last
  // owner lets go.
  views_.push_back(v);
  return v;
}

std::shared_ptr<AdView> AdMobClient::create_native_express(const std::string& unit, AdSize size, int position) {
  auto v = std::make_shared<AdView>(*this, AdView::Kind::NativeExpress, unit, size, position);
  views_.push_back(v);
  return v;
}

std::shared_ptr<InterstitialAd> AdMobClient::create_interstitial(const std::string& unit) {
  // Not added to views_, because an interstitial is shown as a hub overlay.
  return std::make_shared<InterstitialAd>(*this, unit);
}

std::shared_ptr<NativeAdLoader> AdMobClient::create_native_loader(const std::string& unit,
                                                                  std::vector<std::string> template_ids) {
  return std::make_shared<NativeAdLoader>(*this, unit, std::move(template_ids));
}

std::vector<std::shared_ptr<AdView>> AdMobClient::views() const {
  std::vector<std::shared_ptr<AdView>> out;
  for (const auto& w : views_)
    if (auto v = w.lock()) out.push_back(v);
  return out;
}

void AdMobClient::record(std::string kind, const std::string& unit, const AdRequest& request) {
  // Expired views are cleared out at each load; views() merely skips them.
  std::erase_if(views_, [](const std::weak_ptr<AdView>& w) { return w.expired(); });
  // Every show asks for a fresh ad: keep only the recent loads.
  constexpr std::size_t kKept = 64;
  // At 64 records the oldest goes before the new one is added, so the list stays at 64. Loads that
  // go on to fail are recorded too.
  if (loads_.size() >= kKept) loads_.erase(loads_.begin());
  loads_.push_back({std::move(kind), unit, request});
}

}  // namespace furrow
