/*
 * Checks how App derives the screen orientation from the device orientation, and that live_worlds
 * lists the World objects that exist at the time of the call. The orientation test drives one App
 * through a sequence, so its expectations build on the calls before them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/core/App.h"
#include "platform/core/World.h"

namespace furrow {
namespace {

TEST(AppOrientation, TheScreenFollowsAnUprightDeviceAndStaysWhenItIsHeldFlat) {
  App app;
  EXPECT_EQ(app.device_orientation(), DeviceOrientation::Unknown);
  EXPECT_EQ(app.screen_orientation(), ScreenOrientation::LandscapeLeft);
  app.set_device_orientation(DeviceOrientation::Portrait);
  EXPECT_EQ(app.screen_orientation(), ScreenOrientation::Portrait);
  // FaceUp is stored as the device orientation but gives the screen no upright direction, so the
  // screen keeps the Portrait set before.
  app.set_device_orientation(DeviceOrientation::FaceUp);
  EXPECT_EQ(app.device_orientation(), DeviceOrientation::FaceUp);
  EXPECT_EQ(app.screen_orientation(), ScreenOrientation::Portrait);
  app.set_device_orientation(DeviceOrientation::PortraitUpsideDown);
  EXPECT_EQ(app.screen_orientation(), ScreenOrientation::PortraitUpsideDown);
  app.set_device_orientation(DeviceOrientation::LandscapeRight);
  EXPECT_EQ(app.screen_orientation(), ScreenOrientation::LandscapeRight);
}

TEST(LiveWorlds, ListsTheWorldsThatExistNow) {
  auto a = std::make_unique<World>();
  World b;
  auto live = live_worlds();
  EXPECT_NE(std::find(live.begin(), live.end(), a.get()), live.end());
  EXPECT_NE(std::find(live.begin(), live.end(), &b), live.end());
  // Compared with an earlier count, not a fixed 2, so that worlds alive elsewhere in the process
  // don't matter.
  const std::size_t before = live.size();
  a.reset();
  live = live_worlds();
  EXPECT_EQ(live.size(), before - 1);
  EXPECT_NE(std::find(live.begin(), live.end(), &b), live.end());
}

}  // namespace
}  // namespace furrow
