// Input as behaviours see it during a frame.
#include <gtest/gtest.h>

#include "SceneFixture.h"

namespace furrow::testing {
namespace {

TEST(EngineInput, AKeyIsDownForOneFrameAndHeldUntilReleased) {
  SceneFixture f;
  Input& in = f.input();
  in.press(Key::Left);
  f.step();
  EXPECT_TRUE(in.key_down(Key::Left));
  EXPECT_TRUE(in.key_held(Key::Left));
  f.step();
  EXPECT_FALSE(in.key_down(Key::Left));
  EXPECT_TRUE(in.key_held(Key::Left));
  in.release(Key::Left);
  f.step();
  EXPECT_TRUE(in.key_up(Key::Left));
  EXPECT_FALSE(in.key_held(Key::Left));
  // Pressed and released between two frames: both show in the next frame, and it is not held.
  in.press(Key::A);
  in.release(Key::A);
  f.step();
  EXPECT_TRUE(in.key_down(Key::A));
  EXPECT_TRUE(in.key_up(Key::A));
  EXPECT_FALSE(in.key_held(Key::A));
}

TEST(EngineInput, AxesKeepTheirValueUntilSetAgainFromTheNextFrame) {
  SceneFixture f;
  Input& in = f.input();
  in.set_axis("Vertical", 0.8f);
  EXPECT_EQ(in.axis("Vertical"), 0.0f);  // sampled with the next frame
  f.step();
  EXPECT_EQ(in.axis("Vertical"), 0.8f);
  f.step(3);
  EXPECT_EQ(in.axis("Vertical"), 0.8f);
  in.set_axis("Vertical", 0.0f);
  in.set_axis("run", 1.0f);
  f.step();
  EXPECT_EQ(in.axis("Vertical"), 0.0f);
  EXPECT_EQ(in.axis("run"), 1.0f);
  EXPECT_EQ(in.axis("Horizontal"), 0.0f);
}

}  // namespace
}  // namespace furrow::testing
