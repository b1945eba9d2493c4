// The AdMob stand-in: banner and native express views, interstitials, the one
// shared rewarded-video object and the custom-template native ad loader.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/adclients/AdClients.h"
#include "platform/adclients/AdEvent.h"
#include "platform/picture/Picture.h"

namespace furrow {

// Sizes in density-independent pixels; a smart banner spans the screen width.
struct AdSize {
  int width = 0;
  int height = 0;
  bool smart = false;
  bool operator==(const AdSize&) const = default;
};
inline constexpr AdSize kAdSizeSmartBanner{0, 0, true};

// Screen anchors, as integers: top 0, bottom 1, top left 2, top right 3,
// bottom left 4, bottom right 5, centre 6.
const char* ad_position_name(int position);

// What a request asks for besides the ad itself. The game's requests are empty.
struct AdRequest {
  std::vector<std::string> test_devices;
  std::vector<std::string> keywords;
  std::optional<int> gender;
  std::optional<int> birth_year;
  std::optional<bool> child_directed;
  std::map<std::string, std::string> extras;
  bool has_targeting() const {
    return !test_devices.empty() || !keywords.empty() || gender || birth_year || child_directed || !extras.empty();
  }
};

// One load the client was asked for (tests read these).
struct AdLoadRecord {
  std::string kind;  // "banner", "native express", "interstitial", "rewarded video", "custom native"
  std::string unit;
  AdRequest request;
};

struct AdReward {
  std::string type;
  double amount = 0;
};

// A banner or native express view laid over the screen.
class AdView : public std::enable_shared_from_this<AdView> {
 public:
  enum class Kind { Banner, NativeExpress };
  AdView(AdMobClient& client, Kind kind, std::string unit, AdSize size, int position);

  void load(const AdRequest& request);
  // Shown views are drawn once loaded.
  void show();
  void hide();
  // A player's tap: opens the ad, leaves the game for the advertiser, comes back.
  void click();

  Kind kind() const { return kind_; }
  const std::string& unit() const { return unit_; }
  AdSize size() const { return size_; }
  int position() const { return position_; }
  bool loaded() const { return loaded_; }
  bool shown() const { return shown_; }
  bool visible() const { return loaded_ && shown_; }

  AdEvent<> loaded_event, opening, closed, leaving_application;
  AdEvent<const std::string&> failed_to_load;

 private:
  const char* label() const;
  AdMobClient& client_;
  Kind kind_;
  std::string unit_;
  AdSize size_;
  int position_;
  bool loaded_ = false;
  bool shown_ = false;
  std::uint64_t load_serial_ = 0;  // only the newest load answers
};

// An interstitial serves one load: showing it uses it up.
class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
 public:
  InterstitialAd(AdMobClient& client, std::string unit) : client_(client), unit_(std::move(unit)) {}
  void load(const AdRequest& request);
  bool is_loaded() const { return loaded_; }
  // Shows the loaded ad; false (nothing shown) when none is loaded.
  bool show();
  const std::string& unit() const { return unit_; }

 private:
  AdMobClient& client_;
  std::string unit_;
  bool loaded_ = false;
  bool loading_ = false;
};

// The one rewarded-video object of the application.
class RewardBasedVideoAd {
 public:
  explicit RewardBasedVideoAd(AdMobClient& client) : client_(client) {}
  // A new load replaces one still pending.
  void load(const AdRequest& request, const std::string& unit);
  bool is_loaded() const { return loaded_; }
  // Plays the loaded video: opening and started now; rewarded and closed when it closes.
  bool show();

  AdEvent<> loaded_event, opening, started, closed, left_application;
  AdEvent<const std::string&> failed_to_load;
  AdEvent<const AdReward&> rewarded;

  AdReward reward{"coins", 10};  // what a finished video pays

 private:
  AdMobClient& client_;
  std::string unit_;
  bool loaded_ = false;
  std::uint64_t load_serial_ = 0;
};

// What the stand-in serves for custom-template native ads.
struct NativeAdContent {
  std::string template_id;
  struct Asset {
    std::string name;
    std::string text;
    std::shared_ptr<const Picture> image;
  };
  std::vector<Asset> assets;  // in the ad's order
};

class CustomNativeTemplateAd {
 public:
  explicit CustomNativeTemplateAd(NativeAdContent content) : content_(std::move(content)) {}
  const std::string& template_id() const { return content_.template_id; }
  // nullptr / "" when the ad has no such asset.
  std::shared_ptr<const Picture> image(const std::string& asset) const;
  std::string text(const std::string& asset) const;
  std::vector<std::string> asset_names() const;
  void perform_click(const std::string& asset);
  void record_impression();

  const std::vector<std::string>& clicks() const { return clicks_; }
  int impressions() const { return impressions_; }

 private:
  NativeAdContent content_;
  std::vector<std::string> clicks_;
  int impressions_ = 0;
};

// Loads custom-template native ads of the given templates for one unit.
// NOTE: the stand-in serves native_inventory whatever templates the loader asks
// for; the asked templates are kept with the loader.
class NativeAdLoader : public std::enable_shared_from_this<NativeAdLoader> {
 public:
  NativeAdLoader(AdMobClient& client, std::string unit, std::vector<std::string> template_ids)
      : client_(client), unit_(std::move(unit)), template_ids_(std::move(template_ids)) {}
  void load(const AdRequest& request);
  const std::string& unit() const { return unit_; }
  const std::vector<std::string>& template_ids() const { return template_ids_; }

  AdEvent<const std::shared_ptr<CustomNativeTemplateAd>&> custom_template_ad_loaded;
  AdEvent<const std::string&> failed_to_load;

 private:
  AdMobClient& client_;
  std::string unit_;
  std::vector<std::string> template_ids_;
};

class AdMobClient {
 public:
  explicit AdMobClient(AdClients& hub);
  AdClients& hub() { return hub_; }

  void initialize(const std::string& app_id);
  bool initialized() const { return initialized_; }
  const std::string& app_id() const { return app_id_; }

  std::shared_ptr<AdView> create_banner(const std::string& unit, AdSize size, int position);
  std::shared_ptr<AdView> create_native_express(const std::string& unit, AdSize size, int position);
  std::shared_ptr<InterstitialAd> create_interstitial(const std::string& unit);
  RewardBasedVideoAd& reward_based_video() { return rewarded_; }
  std::shared_ptr<NativeAdLoader> create_native_loader(const std::string& unit, std::vector<std::string> template_ids);

  // What custom-template loads are served (a test template with a headline and two pictures).
  NativeAdContent native_inventory;

  // Views that still exist, for drawing.
  std::vector<std::shared_ptr<AdView>> views() const;
  // The latest loads asked for, oldest first.
  const std::vector<AdLoadRecord>& loads() const { return loads_; }

 private:
  friend class AdView;
  friend class InterstitialAd;
  friend class RewardBasedVideoAd;
  friend class NativeAdLoader;
  void record(std::string kind, const std::string& unit, const AdRequest& request);

  AdClients& hub_;
  bool initialized_ = false;
  std::string app_id_;
  RewardBasedVideoAd rewarded_;
  std::vector<std::weak_ptr<AdView>> views_;
  std::vector<AdLoadRecord> loads_;
};

}  // namespace furrow
