// The steering mode outlives the run: chosen in the settings panel, it is in
// effect from the start of the next launch on the same store, and the panel
// shows it in its green look.
#include <gtest/gtest.h>

#include "MenusGame.h"
#include "platform/ui/Button.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow::testing {
namespace {

constexpr const char* kModes[] = {"Buttons", "Tilt", "Sterring"};

// Opens the settings panel of a freshly started menu.
::testing::AssertionResult open_settings(MenusGame& game) {
  ScriptRunner runner(*game.host);
  ScriptResult r = MenusGame::play(R"(set pref PolicyAgreed 1
wait 0.5
click Canvas/MainMenu/Settings
wait 0.3
expect active Canvas/Setting yes
)",
                                   runner);
  if (r.ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "line " << r.line << ": " << r.expectation << ", seen " << r.seen;
}

bool press_option(MenusGame& game, int mode) {
  SceneObject* o = game.host->world().find_path(std::string("Canvas/Setting/Dialog/") + kModes[mode]);
  return o && o->get_component<Button>() && o->get_component<Button>()->press();
}

// Which of the three options shows green, each checked against its white look; -1: none or a mix.
int highlighted(World& w) {
  int found = -1;
  for (int m = 0; m < 3; ++m) {
    std::string option = std::string("Canvas/Setting/Dialog/") + kModes[m];
    bool green = w.find_path(option + "/Green")->active_in_hierarchy();
    bool white = w.find_path(option + "/White")->active_in_hierarchy();
    if (green == white) return -1;
    if (green) {
      if (found >= 0) return -1;
      found = m;
    }
  }
  return found;
}

TEST(SteeringRelaunch, TheChosenModeIsInEffectAtTheNextStartAndShownInThePanel) {
  std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "furrow-steering-store";
  struct Case {
    int mode;
    bool wheel, tilt;
  };
  for (Case c : {Case{1, false, true}, Case{2, true, false}, Case{0, false, false}}) {
    SCOPED_TRACE(kModes[c.mode]);
    std::filesystem::remove_all(dir);
    {
      MenusGame first(dir);
      ASSERT_TRUE(first.host->load("MainMenu"));
      ASSERT_TRUE(open_settings(first));
      // Another mode first, so that the chosen one is a change.
      int other = (c.mode + 1) % 3;
      ASSERT_TRUE(press_option(first, other));
      EXPECT_EQ(highlighted(first.host->world()), other);
      ASSERT_TRUE(press_option(first, c.mode));
      EXPECT_EQ(highlighted(first.host->world()), c.mode) << "the pressed option turns green";
    }
    // A new launch: the flags start from the vehicle package's own default.
    SteeringFlags::steering_wheel = false;
    SteeringFlags::accelerometer = false;
    MenusGame second(dir);
    EXPECT_EQ(SteeringFlags::steering_wheel, c.wheel) << "in effect from the start, before any menu";
    EXPECT_EQ(SteeringFlags::accelerometer, c.tilt);
    ASSERT_TRUE(second.host->load("MainMenu"));
    ASSERT_TRUE(open_settings(second));
    EXPECT_EQ(highlighted(second.host->world()), c.mode);
    EXPECT_EQ(SteeringFlags::steering_wheel, c.wheel);
    EXPECT_EQ(SteeringFlags::accelerometer, c.tilt);
  }
  SteeringFlags::steering_wheel = false;
  SteeringFlags::accelerometer = false;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace furrow::testing
