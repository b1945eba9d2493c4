// The enumerations of the ad settings, with the values the scenes store; scene
// files may name the members ("ADMOBINTERSTITIAL", "SmartBanner", "Amazon").
#pragma once

#include <string>

#include "platform/core/Reflect.h"

namespace furrow {

enum class AdNetwork {
  EMPTY = 0,
  ADMOBINTERSTITIAL = 1,
  MERROWINTERSTITIAL = 2,
  ADMOBREWARDEDVIDEO = 3,
  APPLOVIN = 4,
  VIDEOADS = 5
};
enum class BannerSize { Banner = 0, MediumRectangle = 1, IABBanner = 2, Leaderboard = 3, SmartBanner = 4 };
enum class AndroidStore { Google = 0, Amazon = 1 };
enum class BannerAdnetwork { Admob = 0, StartApp = 1 };

// The member name ("ADMOBINTERSTITIAL"), or the number for a value outside the enumeration.
std::string network_name(AdNetwork n);

template <>
struct EnumTraits<AdNetwork> {
  static const EnumTable& table();
};
template <>
struct EnumTraits<BannerSize> {
  static const EnumTable& table();
};
template <>
struct EnumTraits<AndroidStore> {
  static const EnumTable& table();
};
template <>
struct EnumTraits<BannerAdnetwork> {
  static const EnumTable& table();
};

}  // namespace furrow
