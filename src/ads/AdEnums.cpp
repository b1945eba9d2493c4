/*
 * Supplies the name-to-number tables through which reflection can match the ad enumerations with
 * scene data, and turns a network value into text for the log.
 */
#include "ads/AdEnums.h"

namespace furrow {

// The table is built on the first call and shared afterwards. Its names and numbers repeat the
// enum in the header, so a member added there needs an entry here.
const EnumTable& EnumTraits<AdNetwork>::table() {
  static const EnumTable t{"AdNetwork",
                           {{"EMPTY", 0},
                            {"ADMOBINTERSTITIAL", 1},
                            {"MERROWINTERSTITIAL", 2},
                            {"ADMOBREWARDEDVIDEO", 3},
                            {"APPLOVIN", 4},
                            {"VIDEOADS", 5}}};
  return t;
}

const EnumTable& EnumTraits<BannerSize>::table() {
  static const EnumTable t{
      "BannerSize", {{"Banner", 0}, {"MediumRectangle", 1}, {"IABBanner", 2}, {"Leaderboard", 3}, {"SmartBanner", 4}}};
  return t;
}

const EnumTable& EnumTraits<AndroidStore>::table() {
  static const EnumTable t{"AndroidStore", {{"Google", 0}, {"Amazon", 1}}};
  return t;
}

const EnumTable& EnumTraits<BannerAdnetwork>::table() {
  static const EnumTable t{"BannerAdnetwork", {{"Admob", 0}, {"StartApp", 1}}};
  return t;
}

// A value of 3 gives "ADMOBREWARDEDVIDEO"; 9 has no entry, so it gives "9".
std::string network_name(AdNetwork n) {
  int v = static_cast<int>(n);
  const std::string* name = EnumTraits<AdNetwork>::table().name_of(v);
  return name ? *name : std::to_string(v);
}

}  // namespace furrow
