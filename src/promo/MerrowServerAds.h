// The remote ads switch: reads the maker's ads-switch list once per run and
// sets `adsEnabling` from this application's entry (false only for the exact
// text "false"). One instance lives across scene loads.
#pragma once

#include <string_view>

#include <string>
#include <vector>

#include "promo/CatalogueReader.h"

namespace furrow {

// Whether an ads-switch entry's identifier, blanks around it aside, is exactly this
// application's: an application whose identifier only begins with ours is another one.
bool is_this_app(std::string_view bundle, std::string_view self);

class MerrowServerAds : public CatalogueReader {
  FURROW_BEHAVIOUR(MerrowServerAds)

 public:
  MerrowServerAds();

  // The recorded switch; else the first one in the loaded scenes (then kept
  // across loads); nullptr when there is none.
  static MerrowServerAds* Instance();

  bool adsEnabling = true;

  // Position counter of the walk, shared by the class for the whole run.
  static inline double pickGame = 0;

 protected:
  void on_create() override;
  void on_start() override;
  void on_destroy() override;
  void ProcessGames(const XmlNodeList& games) override;
  // Its own, so that an outage of both servers does not print the banner's line twice.
  const char* error_prefix() const override { return "Kindra ads switch ERROR: "; }

 private:
  static inline Ref<MerrowServerAds> _instance;
  static inline std::vector<MerrowServerAds*> created_;  // awake switches, for Instance()
  std::string promoText;
  std::string adsValue;
};

}  // namespace furrow
