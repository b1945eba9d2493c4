/*
 * Drives the Setting component through a small JSON scene: a panel with two sound buttons and
 * three steering buttons, each wired to one operation on it. The tests open the panel or press a
 * button, then compare the stored preferences, the world's master volume and the static
 * SteeringFlags with the expected state. The preferences belong to a fixture while the flags are
 * static, so only the flags need resetting between tests.
 */
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "frontend/Setting.h"
#include "platform/prefs/PrefStore.h"
#include "platform/vehicle/Vehicle.h"
#include "progress/SavedKeys.h"

namespace furrow {
namespace {

using testing::SceneFixture;

// With open false the Setting object starts inactive, so a test can set up preferences and volume
// and then choose the moment the panel first opens. The two sound references are scene paths and
// must match the button names below.
std::string setting_scene(bool open) {
  auto button = [](const std::string& name, const std::string& op) {
    return R"({"name": ")" + name + R"(", "components": [{"class": "Button", "on_click": [{"target": "Setting",
        "operation": ")" +
           op + R"("}]}]})";
  };
  return R"({"objects": [{"name": "Setting", "active": )" + std::string(open ? "true" : "false") +
         R"(, "components": [{"class": "Setting", "SoundOn": "Setting/Dialog/SoundOn", "SoundOf": "Setting/Dialog/SoundOf"}],
    "children": [{"name": "Dialog", "children": [)" +
         button("SoundOn", "OnClickSoundOn") + "," + button("SoundOf", "OnClickSoundOf") + "," +
         button("Sterring", "OnclickSterring") + "," + button("Tilt", "OnclickTilt") + "," +
         button("Buttons", "OnclickButtons") + "]}]}]}";
}

class SettingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The flags live for the whole run; start each test from the package's default.
    SteeringFlags::steering_wheel = false;
    SteeringFlags::accelerometer = false;
  }
  SceneFixture f;
};

TEST_F(SettingTest, TheStoredSoundIsShownAndAppliedWhenThePanelFirstOpens) {
  struct Case {
    int sound;
    bool sound_on_shown;  // the turn-on button: visible while muted
    float volume;
    int written;
  };
  // A nonzero value counts as muted and is normalised: a stored 5 shows SoundOn, drops the volume
  // to 0 and is written back as 1.
  for (Case c : {Case{0, false, 1.0f, 0}, Case{1, true, 0.0f, 1}, Case{5, true, 0.0f, 1}}) {
    SCOPED_TRACE("Sound " + std::to_string(c.sound));
    SceneFixture s;
    s.prefs().set_int(progress::kSound, c.sound);
    // Half volume is neither outcome, so a component that acted too early or not at all would
    // show.
    s.world().set_master_volume(0.5f);
    s.load(setting_scene(false));
    s.step();
    EXPECT_FLOAT_EQ(s.world().master_volume(), 0.5f);  // nothing before the panel opens
    s.at("Setting").set_active(true);
    s.step();
    EXPECT_EQ(s.active("Setting/Dialog/SoundOn"), c.sound_on_shown);
    EXPECT_EQ(s.active("Setting/Dialog/SoundOf"), !c.sound_on_shown);
    EXPECT_FLOAT_EQ(s.world().master_volume(), c.volume);
    EXPECT_EQ(s.prefs().get_int(progress::kSound), c.written);
  }
}

TEST_F(SettingTest, TheSoundButtonsSwitchEachOtherAndTheVolume) {
  f.load(setting_scene(true));
  f.step();
  ASSERT_TRUE(f.press("Setting/Dialog/SoundOf"));
  EXPECT_FLOAT_EQ(f.world().master_volume(), 0.0f);
  EXPECT_EQ(f.prefs().get_int(progress::kSound), 1);
  EXPECT_TRUE(f.active("Setting/Dialog/SoundOn"));
  EXPECT_FALSE(f.active("Setting/Dialog/SoundOf"));
  ASSERT_TRUE(f.press("Setting/Dialog/SoundOn"));
  EXPECT_FLOAT_EQ(f.world().master_volume(), 1.0f);
  EXPECT_EQ(f.prefs().get_int(progress::kSound), 0);
  EXPECT_FALSE(f.active("Setting/Dialog/SoundOn"));
}

TEST_F(SettingTest, EachSteeringModeSetsBothFlagsAndRecordsControl) {
  struct Case {
    const char* button;
    bool wheel, tilt;
    int control;
  };
  f.load(setting_scene(true));
  // The panel needs one frame before the presses. The stored codes are 0 for Buttons, 1 for Tilt
  // and 2 for Sterring.
  f.step();
  // In a row, so that each mode also clears what the one before it set.
  for (Case c : {Case{"Tilt", false, true, 1}, Case{"Buttons", false, false, 0}, Case{"Sterring", true, false, 2},
                 Case{"Tilt", false, true, 1}, Case{"Sterring", true, false, 2}, Case{"Buttons", false, false, 0}}) {
    SCOPED_TRACE(c.button);
    ASSERT_TRUE(f.press(std::string("Setting/Dialog/") + c.button));
    EXPECT_EQ(SteeringFlags::steering_wheel, c.wheel);
    EXPECT_EQ(SteeringFlags::accelerometer, c.tilt);
    EXPECT_EQ(f.prefs().get_int(progress::kControl), c.control);
  }
}

}  // namespace
}  // namespace furrow
