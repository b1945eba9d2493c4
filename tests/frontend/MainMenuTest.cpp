/*
 * Drives the main menu through whole scenes: a JSON layout is loaded into a SceneFixture, frames
 * are stepped, buttons are pressed by path, and panel states, scales, overlay alpha, stored values
 * and log lines are checked. Timing is counted in frames of 1/60 s, so 0.1 s is 6 frames and a
 * check one frame early pins the exact moment of a change. Stored values and the volume have to be
 * set before the load, since the menu reads them as it starts. Tests that run several cases build
 * a fresh fixture for each, so no state carries over.
 */
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "ads/TovaloSdk.h"
#include "frontend/mainmenu.h"
#include "platform/prefs/PrefStore.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Widgets.h"
#include "progress/SavedKeys.h"

namespace furrow {
namespace {

using testing::SceneFixture;

// Each button built here calls its operation on the object "Menu", so that name has to match the
// one in menu_scene. The operation is pasted in unescaped and has to be spelled exactly as the
// menu registers it.
std::string on_click(const std::string& op) {
  return R"({"class": "Button", "on_click": [{"target": "Menu", "operation": ")" + op + R"("}]})";
}

// The main-menu scene as the menu expects it laid out.
std::string menu_scene(const std::string& extra_roots = "") {
  // The extra roots land directly before the "Menu" object, so a non-empty argument must end with
  // a comma. Dialogs are laid out at scale 2 because the opening zoom runs from there down to 1.
  return R"({"objects": [)" + extra_roots + R"(
    {"name": "Menu", "components": [{"class": "mainmenu", "MainMenu": "Canvas/MainMenu",
      "VehicalSelection": "Canvas/VehicalSelection", "Exit": "Canvas/Exit", "BlackScreen": "Canvas/BlackScreen",
      "Setting": "Canvas/Setting", "play": "Canvas/MainMenu/Play"}]},
    {"name": "Canvas", "components": [{"class": "Canvas"}], "children": [
      {"name": "MainMenu", "children": [
        {"name": "Play", "components": [)" +
         on_click("OnClickPlay") + R"(]},
        {"name": "Quit", "components": [)" +
         on_click("OnCLickExit") + R"(]},
        {"name": "Options", "components": [)" +
         on_click("OnClickSetting") + R"(]},
        {"name": "Facebook", "components": [)" +
         on_click("OnClickFacebookIcon") + R"(]}]},
      {"name": "VehicalSelection"},
      {"name": "Exit", "active": false, "children": [
        {"name": "Dialog", "scale": [2, 2, 2], "children": [
          {"name": "Yes", "components": [)" +
         on_click("OnClickYes") + R"(]},
          {"name": "No", "components": [)" +
         on_click("OnClickNo") + R"(]}]}]},
      {"name": "Setting", "active": false, "components": [{"class": "Setting", "SoundOn": "Canvas/Setting/Dialog/On",
          "SoundOf": "Canvas/Setting/Dialog/Off"}],
        "children": [{"name": "Dialog", "scale": [2, 2, 2], "children": [{"name": "On"}, {"name": "Off"},
          {"name": "Close", "components": [{"class": "Button", "on_click": [{"target": "Canvas/Setting",
            "operation": "OnclickCloseSetting", "object": "Canvas/Setting"}]}]}]}]},
      {"name": "BlackScreen", "components": [{"class": "Image", "colour": [0, 0, 0, 1]}]}]}]})";
}

class MainMenuTest : public ::testing::Test {
 protected:
  float black_alpha() { return f.get<Image>("Canvas/BlackScreen").colour.a; }
  Vec3 scale(std::string_view path) { return f.at(path).transform().local_scale(); }
  SceneFixture f;
};

TEST_F(MainMenuTest, TheOverlayFadesOutOnEnableAndGoesAt0_3Seconds) {
  f.load(menu_scene());
  EXPECT_FLOAT_EQ(black_alpha(), 1.0f);
  // Frames add up across the checks: 6 here, 12 after the next advance, then 17 and 18. The
  // overlay is clear by frame 12 but stays active until frame 18, so fade and removal are separate
  // steps.
  f.advance(0.1);
  EXPECT_GT(black_alpha(), 0.0f);
  EXPECT_LT(black_alpha(), 1.0f);
  f.advance(0.1);
  EXPECT_FLOAT_EQ(black_alpha(), 0.0f);
  f.step(5);  // 17 frames, 0.283 s: still there, though clear
  EXPECT_TRUE(f.active("Canvas/BlackScreen"));
  f.step();  // 0.3 s
  EXPECT_FALSE(f.active("Canvas/BlackScreen"));
}

TEST_F(MainMenuTest, AFrozenGameLeftBehindRunsAtNormalSpeedInTheMenu) {
  // Set before the load, so that the normal speed seen after one frame can't simply be the
  // fixture's starting value.
  f.world().set_time_scale(0.000001f);  // as a gameplay panel leaves it
  f.load(menu_scene());
  f.step();
  EXPECT_FLOAT_EQ(f.world().time().time_scale, 1.0f);
  f.advance(0.3);
  EXPECT_FALSE(f.active("Canvas/BlackScreen"));
}

TEST_F(MainMenuTest, StartShowsTheMenuPanelAndHidesTheVehicleSelection) {
  f.load(menu_scene());  // the vehicle panel is laid out active here: the menu hides it
  f.step();
  EXPECT_TRUE(f.active("Canvas/MainMenu"));
  EXPECT_FALSE(f.active("Canvas/VehicalSelection"));
}

TEST_F(MainMenuTest, PlaySwitchesPanelsAfter0_2SecondsNotAtOnce) {
  f.load(menu_scene());
  // Waits past the 0.3 s opening fade, so that the overlay changes seen later belong to the press
  // alone.
  f.advance(0.5);
  ASSERT_TRUE(f.press("Canvas/MainMenu/Play"));
  EXPECT_TRUE(f.active("Canvas/MainMenu"));
  EXPECT_FALSE(f.active("Canvas/VehicalSelection"));
  // 11 frames are 11/60 = 0.183 s, one short of the switch; the 12th reaches 0.2 s, and both
  // panels must change in that same frame.
  f.step(11);  // 0.183 s
  EXPECT_FALSE(f.active("Canvas/VehicalSelection"));
  f.step();  // 0.2 s
  EXPECT_TRUE(f.active("Canvas/VehicalSelection"));
  EXPECT_FALSE(f.active("Canvas/MainMenu"));
  EXPECT_FLOAT_EQ(black_alpha(), 1.0f);  // faded in over 0.1 s
}

TEST_F(MainMenuTest, PlayShowsTheOverlayWhileItFadesAndTheMenuTakesNoTapsUnderIt) {
  f.load(menu_scene());
  f.advance(0.5);
  ASSERT_FALSE(f.active("Canvas/BlackScreen"));
  ASSERT_TRUE(f.press("Canvas/MainMenu/Play"));
  EXPECT_TRUE(f.active("Canvas/BlackScreen"));
  // 3 frames are 0.05 s, half of the 0.1 s fade-in, so the alpha must lie strictly between its
  // ends.
  f.step(3);
  EXPECT_GT(black_alpha(), 0.0f);
  EXPECT_LT(black_alpha(), 1.0f);
  // A tap on the settings button while the menu fades out reaches the overlay, not the button.
  ClickResult tap = f.click(10, 10);
  // The hit has to be the overlay's own object while no button is pressed: the overlay takes the
  // tap and does nothing with it.
  EXPECT_EQ(tap.hit, &f.at("Canvas/BlackScreen"));
  EXPECT_FALSE(tap.pressed);
  // Checked again well after the switch, so that a tap merely held back and delivered late would
  // show up as an open settings panel.
  f.advance(0.5);
  EXPECT_FALSE(f.active("Canvas/Setting"));
  EXPECT_TRUE(f.active("Canvas/VehicalSelection"));
}

TEST_F(MainMenuTest, TheExitAndSettingsDialogsZoomInOver0_2Seconds) {
  for (auto [button, panel] :
       {std::pair{"Canvas/MainMenu/Quit", "Canvas/Exit"}, std::pair{"Canvas/MainMenu/Options", "Canvas/Setting"}}) {
    SCOPED_TRACE(panel);
    SceneFixture s;
    s.load(menu_scene());
    s.step();
    ASSERT_TRUE(s.press(button));
    EXPECT_TRUE(s.active(panel));
    std::string dialog = std::string(panel) + "/Dialog";
    s.advance(0.1);
    // Halfway through the 0.2 s zoom the eased fraction is e = default_ease(0.5), and going from 2
    // to 1 gives 2 + (1 - 2) * e = 2 - e. The final scale is compared exactly, so the tween must
    // land on its target and not just near it.
    EXPECT_NEAR(s.at(dialog).transform().local_scale().y, 2.0f - default_ease(0.5f), 1e-3);
    s.advance(0.1);
    EXPECT_EQ(s.at(dialog).transform().local_scale(), (Vec3{1, 1, 1}));
  }
}

// Counted from the first No, the panel is shrunk to zero at 0.2 s, and at 0.3 s it is switched off
// with its scales put back. A second No at 0.1 s starts a routine of its own, which ends at 0.4 s
// and must not disturb that result.
TEST_F(MainMenuTest, NoShrinksTheDialogThenSetSizeRestoresItsScales) {
  struct Case {
    const char* what;
    int presses;  // of No, 0.1 s apart
  };
  for (Case c : {Case{"once", 1}, Case{"twice within 0.3 s", 2}}) {
    SCOPED_TRACE(c.what);
    SceneFixture s;
    s.load(menu_scene());
    s.step();
    ASSERT_TRUE(s.press("Canvas/MainMenu/Quit"));
    s.advance(0.2);
    ASSERT_TRUE(s.press("Canvas/Exit/Dialog/No"));
    s.advance(0.1);
    if (c.presses == 2) {
      ASSERT_TRUE(s.press("Canvas/Exit/Dialog/No"));
    }
    s.advance(0.1);
    // Only the single press is held to zero here: with two, this moment is 0.2 s after the first
    // but just 0.1 s after the second.
    if (c.presses == 1) {
      EXPECT_EQ(s.at("Canvas/Exit").transform().local_scale(), (Vec3{0, 0, 0}));
    }
    EXPECT_TRUE(s.active("Canvas/Exit"));
    s.advance(0.1);  // 0.3 s after the first press
    EXPECT_FALSE(s.active("Canvas/Exit"));
    // Reaches 0.5 s after the first press, beyond the 0.4 s at which a second routine ends, so a
    // late reactivation or a wrong scale would be seen.
    s.advance(0.2);  // past the second routine too
    EXPECT_FALSE(s.active("Canvas/Exit"));
    EXPECT_EQ(s.at("Canvas/Exit").transform().local_scale(), (Vec3{1, 1, 1}));
    // The dialog goes back to 2, not to the 1 it had while open; otherwise the next opening would
    // have nothing to zoom from.
    EXPECT_EQ(s.at("Canvas/Exit/Dialog").transform().local_scale(), (Vec3{2, 2, 2}));

    // Opened again, the dialog zooms from 2 down to 1.
    ASSERT_TRUE(s.press("Canvas/MainMenu/Quit"));
    s.advance(0.1);
    EXPECT_NEAR(s.at("Canvas/Exit/Dialog").transform().local_scale().x, 2.0f - default_ease(0.5f), 1e-3);
    s.advance(0.1);
    EXPECT_EQ(s.at("Canvas/Exit/Dialog").transform().local_scale(), (Vec3{1, 1, 1}));
  }
}

// Close targets the Setting component on the panel itself, not the menu, so this covers a separate
// code path that has to keep the same 0.2 s shrink and 0.3 s switch-off.
TEST_F(MainMenuTest, TheSettingsPanelClosesItselfWithTheSameTimingAsTheExitDialog) {
  f.load(menu_scene());
  f.step();
  ASSERT_TRUE(f.press("Canvas/MainMenu/Options"));
  f.advance(0.2);
  ASSERT_TRUE(f.press("Canvas/Setting/Dialog/Close"));
  f.advance(0.2);
  EXPECT_EQ(scale("Canvas/Setting"), (Vec3{0, 0, 0}));
  EXPECT_TRUE(f.active("Canvas/Setting"));
  f.advance(0.1);
  EXPECT_FALSE(f.active("Canvas/Setting"));
  EXPECT_EQ(scale("Canvas/Setting"), (Vec3{1, 1, 1}));
  EXPECT_EQ(scale("Canvas/Setting/Dialog"), (Vec3{2, 2, 2}));
}

TEST_F(MainMenuTest, AnEmptyStoreIsSeededBeforeTheFirstFrameEnds) {
  f.load(menu_scene());
  f.step();
  for (const progress::SeedEntry& e : progress::seeding_list()) {
    // Presence is checked apart from the value, so that whatever get_int gives for a missing key
    // can't pass as a seeded entry.
    ASSERT_TRUE(f.prefs().has_key(e.key)) << e.key;
    EXPECT_EQ(f.prefs().get_int(e.key), e.value) << e.key;
  }
  EXPECT_EQ(progress::seeding_list().size(), 22u);
  // The policy key is left out of the seeding; writing it here would answer the privacy prompt on
  // the player's behalf.
  EXPECT_FALSE(f.prefs().has_key(progress::kPolicyAgreed));
  EXPECT_FLOAT_EQ(f.world().master_volume(), 1.0f);
}

// Presence of a key decides, not its value: a balance of 0 counts as stored and gets no starting
// coins. Keys that are absent, such as "V0L" and "V1M", are still filled in beside the kept ones.
TEST_F(MainMenuTest, SeedingKeepsEveryValueThatIsThere) {
  f.prefs().set_int(progress::kPlayerCoin, 0);
  f.prefs().set_int("V6L", 1);
  f.prefs().set_int(progress::kLock, 9);
  f.load(menu_scene());
  f.step();
  EXPECT_EQ(f.prefs().get_int(progress::kPlayerCoin), 0);
  EXPECT_EQ(f.prefs().get_int("V6L"), 1);
  EXPECT_EQ(f.prefs().get_int(progress::kLock), 9);
  EXPECT_EQ(f.prefs().get_int("V0L"), 1);
  EXPECT_EQ(f.prefs().get_int("V1M"), 1);
}

TEST_F(MainMenuTest, TheSoundSwitchSetsTheVolumeOnlyFor0And1) {
  struct Case {
    int sound;  // -1: no key
    float volume_before, volume_after;
  };
  // Each starting volume differs from the expected one wherever a change is due: 0 to 1 for a
  // missing key or 0, and 1 to 0 for 1. For 5 the volume stays at 0.4, which neither switch
  // position would give.
  for (Case c : {Case{-1, 0.0f, 1.0f}, Case{0, 0.0f, 1.0f}, Case{1, 1.0f, 0.0f}, Case{5, 0.4f, 0.4f}}) {
    SCOPED_TRACE("Sound " + std::to_string(c.sound));
    SceneFixture s;
    if (c.sound >= 0) s.prefs().set_int(progress::kSound, c.sound);
    s.world().set_master_volume(c.volume_before);
    s.load(menu_scene());
    s.step();
    EXPECT_FLOAT_EQ(s.world().master_volume(), c.volume_after);
    EXPECT_EQ(s.prefs().get_int(progress::kSound), c.sound < 0 ? 0 : c.sound);  // never rewritten
  }
}

TEST_F(MainMenuTest, YesQuitsAndTheSocialPageIsOpenedFromItsSetting) {
  f.load(menu_scene());
  f.step();
  ASSERT_TRUE(f.press("Canvas/MainMenu/Facebook"));
  EXPECT_TRUE(f.log().contains("APP: open url https://www.facebook.com/"));
  // The field is read at each press, so the changed link takes effect at once, and one that names
  // a local file is refused with a log line.
  f.get<mainmenu>("Menu").FacebookLink = "file:///etc/passwd";
  f.press("Canvas/MainMenu/Facebook");
  EXPECT_TRUE(f.log().contains_text("refused to open 'file:///etc/passwd'"));
  EXPECT_FALSE(f.app().quit_requested());
  f.press("Canvas/MainMenu/Quit");
  // No frame runs between the two presses: Quit has to activate the exit panel immediately for Yes
  // to be reachable.
  ASSERT_TRUE(f.press("Canvas/Exit/Dialog/Yes"));
  EXPECT_TRUE(f.app().quit_requested());
}

// The menu as the frame loop sees it, counting its GUI passes.
class CountingMenu : public mainmenu {
 public:
  int gui_passes = 0;

 protected:
  // The base pass must still run after the count, or the menu's own GUI work would be skipped and
  // the test would prove nothing about it.
  void on_gui() override {
    ++gui_passes;
    mainmenu::on_gui();
  }
};

TEST_F(MainMenuTest, TheSplashAskRunsOnEveryGuiPassWithOrWithoutTheAdManager) {
  for (bool with_manager : {false, true}) {
    SCOPED_TRACE(with_manager ? "with the ad manager" : "without it");
    SceneFixture s;
    s.load(menu_scene(with_manager ? R"({"name": "Ads", "components": [{"class": "TovaloSdk"}]},)" : ""));
    ASSERT_EQ(TovaloSdk::Instance() != nullptr, with_manager);
    // The scene's menu handed over to one that counts; the same fields, the same behaviour.
    mainmenu& scene_menu = s.get<mainmenu>("Menu");
    // Switched off first, so that only the counting menu is enabled on the object and two menus
    // don't work on the same panels.
    scene_menu.set_enabled(false);
    auto counting = std::make_unique<CountingMenu>();
    counting->MainMenu = scene_menu.MainMenu;
    counting->VehicalSelection = scene_menu.VehicalSelection;
    counting->BlackScreen = scene_menu.BlackScreen;
    auto& menu = static_cast<CountingMenu&>(s.at("Menu").add_component(std::move(counting)));
    s.step(10);
    EXPECT_EQ(menu.gui_passes, 10);
    EXPECT_FALSE(s.log().contains_text("GAME:"));  // no hook failed on the way
    // One more frame runs after the manager is destroyed, so the menu has to cope with its going
    // away between two GUI passes.
    if (with_manager) s.world().destroy(s.at("Ads"));
    s.step();
  }
}

}  // namespace
}  // namespace furrow
