/*
 * Loads video placements through the hub and tracks which are ready; showing one marks it unready
 * and loads it again from the overlay's callback.
 */
#include "platform/adclients/VideoAdsClient.h"

#include "platform/core/Log.h"

namespace furrow {

void VideoAdsClient::initialize(const std::string& game_id) {
  if (!supported_ || initialized_) return;
  if (game_id.empty()) {
    log_error("ADS", "the video-ad network can't initialise without a game id");
    return;
  }
  initialized_ = true;
  // Stored once: later calls return above, so the first non-empty id stays.
  game_id_ = game_id;
  log_line("ADS: video ads initialised (game " + mask_id(game_id) + ")");
  for (const char* p : {"video", "rewardedVideo"}) load(p);
}

void VideoAdsClient::load(const std::string& placement) {
  ready_[placement] = false;
  bool fills = hub_.fills(AdClientKind::VideoAds);
  hub_.after_latency([this, placement, fills] { ready_[placement] = fills; });
}

bool VideoAdsClient::is_ready(const std::string& placement) const {
  auto it = ready_.find(placement);
  return initialized_ && it != ready_.end() && it->second;
}

bool VideoAdsClient::show(const std::string& placement) {
  if (!is_ready(placement)) return false;
  // Cleared before the overlay opens, so a second show of this placement returns false until a
  // reload has filled.
  ready_[placement] = false;
  hub_.open_overlay("Video ads", "video", [this, placement] { load(placement); });
  return true;
}

}  // namespace furrow
