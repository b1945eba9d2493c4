// Desktop stand-ins of the ad and analytics clients a phone build links: AdMob,
// AppLovin, StartApp, the video-ad network and analytics. They load nothing
// from outside: a load answers after a few frames and fills or fails as the
// AdFill setting says, so every path of the game's ad code can be played.
// Answers and ad events reach the game on the main thread, in the frame's
// deliver stage. A shown full-screen ad is an overlay (network name and a close
// control) that the window draws; headless it is a log line and closes itself.
//
// NOTE: ids and keys are never logged in full (mask_id keeps the last 4 characters).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/World.h"

namespace furrow {

class AdMobClient;
class AppLovinClient;
class StartAppClient;
class VideoAdsClient;
class AnalyticsClient;

// The clients whose loads can fill or fail.
enum class AdClientKind { AdMob, AppLovin, StartApp, VideoAds };
enum class AdFillMode { Ready, None };

struct AdFill {
  AdFillMode admob = AdFillMode::Ready;
  AdFillMode applovin = AdFillMode::Ready;
  AdFillMode startapp = AdFillMode::Ready;
  AdFillMode videoads = AdFillMode::Ready;
  int latency_frames = 2;      // frames from a load to its answer (at least 1)
  int auto_close_frames = 90;  // a shown full-screen ad closes itself after this; 0: only by its close control
  std::string failure_message = "No fill";

  AdFillMode& mode(AdClientKind k);
  AdFillMode mode(AdClientKind k) const;

  // "admob=ready,applovin=none,startapp=ready,videoads=none" ("all=none" sets every
  // client), plus "latency=FRAMES" and "close=FRAMES". nullopt and a reason when wrong.
  static std::optional<AdFill> parse(std::string_view settings, std::string& error);
};

// A full-screen ad on show: what the window draws over the game.
struct AdOverlay {
  std::uint64_t id = 0;
  std::string network;  // "AdMob", "AppLovin", "StartApp", "Video ads"
  std::string kind;     // "interstitial", "rewarded video", "splash", "exit ad", "video"
  std::uint64_t opened_frame = 0;
  std::function<void()> on_close;  // the client's reaction to closing (events, quitting...)
  std::function<void()> on_click;  // the client's reaction to a tap on the ad
};

class AdClients final : public FrameSystem {
 public:
  explicit AdClients(AdFill fill = {});
  ~AdClients() override;
  AdClients(const AdClients&) = delete;
  AdClients& operator=(const AdClients&) = delete;

  // Installs itself in the world (service and frame system).
  // NOTE: must outlive the world it serves.
  void attach(World& world);

  AdFill& fill() { return fill_; }
  const AdFill& fill() const { return fill_; }

  AdMobClient& admob() { return *admob_; }
  AppLovinClient& applovin() { return *applovin_; }
  StartAppClient& startapp() { return *startapp_; }
  VideoAdsClient& video_ads() { return *video_ads_; }
  AnalyticsClient& analytics() { return *analytics_; }

  // --- used by the clients ---
  bool fills(AdClientKind k) const { return fill_.mode(k) == AdFillMode::Ready; }
  // Runs `answer` in the deliver stage, latency_frames frames from now.
  void after_latency(std::function<void()> answer);
  // Shows a full-screen ad; returns its id.
  std::uint64_t open_overlay(std::string network, std::string kind, std::function<void()> on_close = {},
                             std::function<void()> on_click = {});
  // The application of the attached world (nullptr before attach).
  App* app() const { return world_ ? &world_->app() : nullptr; }

  // --- used by players, tests and the window ---
  const std::vector<AdOverlay>& overlays() const { return overlays_; }
  // The close control of an overlay; false when it is not open.
  bool close_overlay(std::uint64_t id);
  // A tap on an overlay's ad; false when it is not open.
  bool click_overlay(std::uint64_t id);
  // Deliver stages run so far.
  std::uint64_t frame() const { return frame_; }

  void deliver(World& world) override;

 private:
  struct Answer {
    std::uint64_t due;
    std::function<void()> run;
  };
  AdFill fill_;
  World* world_ = nullptr;
  std::uint64_t frame_ = 0;
  std::uint64_t next_overlay_ = 1;
  std::vector<Answer> answers_;
  std::vector<AdOverlay> overlays_;
  std::unique_ptr<AdMobClient> admob_;
  std::unique_ptr<AppLovinClient> applovin_;
  std::unique_ptr<StartAppClient> startapp_;
  std::unique_ptr<VideoAdsClient> video_ads_;
  std::unique_ptr<AnalyticsClient> analytics_;
};

// "****" and the last 4 characters ("****" alone for 4 or fewer, "(none)" when empty).
std::string mask_id(std::string_view id);

}  // namespace furrow
