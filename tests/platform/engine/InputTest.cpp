// Input as behaviours see it during a frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "SceneFixture.h"

namespace furrow::testing {
namespace {

TEST(EngineInput, AKeyIsDownForOneFrameAndHeldUntilReleased) {
  SceneFixture f;
  Input& in = f.input();
  // Presses and releases wait for the next frame; a step has to run before the queries show them.
  in.press(Key::Left);
  f.step();
  EXPECT_TRUE(in.key_down(Key::Left));
  EXPECT_TRUE(in.key_held(Key::Left));
  // With no new event, the press is no longer news but the key stays held.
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

TEST(EngineInput, EveryKeyEventBetweenTwoFramesShowsInOrderAndTheLastOneDecidesWhetherItIsHeld) {
  struct Case {
    const char* name;
    std::vector<KeyEvent> events;
    std::vector<Key> held;  // afterwards
  };
  const Case cases[] = {
      {"one key let go as another goes down", {{Key::Right, false}, {Key::Up, true}}, {Key::Left, Key::Up}},
      {"let go and pressed again", {{Key::Left, false}, {Key::Left, true}}, {Key::Left, Key::Right}},
      {"tapped", {{Key::Down, true}, {Key::Down, false}}, {Key::Left, Key::Right}},
      {"both let go", {{Key::Left, false}, {Key::Right, false}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts afresh with Left and Right held and their presses used up by a frame, so
    // the events checked below are the case's own.
    SceneFixture f;
    Input& in = f.input();
    in.press(Key::Left);
    in.press(Key::Right);
    f.step();
    for (const KeyEvent& e : c.events) e.down ? in.press(e.key) : in.release(e.key);
    f.step();
    // The list keeps the order of arrival. For Left, a release then a press ends held, while a
    // press then a release of Down ends not held.
    EXPECT_EQ(in.key_events(), c.events);
    for (Key k : {Key::Left, Key::Right, Key::Up, Key::Down}) {
      bool want = std::find(c.held.begin(), c.held.end(), k) != c.held.end();
      EXPECT_EQ(in.key_held(k), want) << key_name(k);
    }
    // Events last one frame: with nothing new the list is empty.
    f.step();
    EXPECT_TRUE(in.key_events().empty());
  }
}

TEST(EngineInput, AxesKeepTheirValueUntilSetAgainFromTheNextFrame) {
  SceneFixture f;
  Input& in = f.input();
  in.set_axis("Vertical", 0.8f);
  EXPECT_EQ(in.axis("Vertical"), 0.0f);  // sampled with the next frame
  f.step();
  EXPECT_EQ(in.axis("Vertical"), 0.8f);
  // An axis is a level rather than an event, so frames without a new value leave it as it was.
  f.step(3);
  EXPECT_EQ(in.axis("Vertical"), 0.8f);
  in.set_axis("Vertical", 0.0f);
  in.set_axis("run", 1.0f);
  f.step();
  EXPECT_EQ(in.axis("Vertical"), 0.0f);
  EXPECT_EQ(in.axis("run"), 1.0f);
  // An axis that has not been set reads as 0 and is not an error.
  EXPECT_EQ(in.axis("Horizontal"), 0.0f);
}

}  // namespace
}  // namespace furrow::testing
