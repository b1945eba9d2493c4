// The AppLovin stand-in: an SDK key, initialisation, and one interstitial per
// zone that is preloaded, tested and shown.
#pragma once

#include <map>
#include <string>

#include "platform/adclients/AdClients.h"

namespace furrow {

class AppLovinClient {
 public:
  explicit AppLovinClient(AdClients& hub) : hub_(hub) {}

  void set_sdk_key(const std::string& key);
  // Needs a key; without one it logs why and stays off (nothing ever preloads).
  void initialize();
  bool initialized() const { return initialized_; }

  // Starts loading the zone's interstitial unless one is loaded or loading ("" is the default zone).
  void preload_interstitial(const std::string& zone = "");
  bool has_preloaded_interstitial(const std::string& zone = "") const;
  // Shows the zone's preloaded interstitial; false when there is none.
  bool show_interstitial(const std::string& placement = "", const std::string& zone = "");

 private:
  enum class State { Empty, Loading, Loaded };
  AdClients& hub_;
  std::string sdk_key_;
  bool initialized_ = false;
  std::map<std::string, State> zones_;
};

}  // namespace furrow
