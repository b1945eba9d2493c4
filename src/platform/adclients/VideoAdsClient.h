// The stand-in of the engine vendor's video-ad network: initialised with a game
// id, it keeps each placement loaded, and loads it again after each show.
#pragma once

#include <map>
#include <string>

#include "platform/adclients/AdClients.h"

namespace furrow {

class VideoAdsClient {
 public:
  explicit VideoAdsClient(AdClients& hub) : hub_(hub) {}

  // Whether this device can play the network's videos (settable by tests).
  bool is_supported() const { return supported_; }
  void set_supported(bool s) { supported_ = s; }
  bool is_initialized() const { return initialized_; }
  // Starts loading the known placements ("video", "rewardedVideo").
  void initialize(const std::string& game_id);
  bool is_ready(const std::string& placement) const;
  // Plays a ready placement; false when it is not ready.
  bool show(const std::string& placement);

  const std::string& game_id() const { return game_id_; }

 private:
  void load(const std::string& placement);
  AdClients& hub_;
  bool supported_ = true;
  bool initialized_ = false;
  std::string game_id_;
  std::map<std::string, bool> ready_;
};

}  // namespace furrow
