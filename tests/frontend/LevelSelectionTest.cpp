/*
 * Drives the level selection panel in a small canvas scene and checks what it shows, stores and
 * loads. A test usually writes the saved progress, loads the scene and steps it, then presses or
 * clicks and reads back buttons, icons, preferences and the log. Progress has to be saved before
 * the first step, because the panel takes its lock marks, balance and vehicle at start and does
 * not refresh the marks later. Two tests also attach a scene registry with a gameplay scene, to
 * follow the chosen level across the scene change.
 */
#include <gtest/gtest.h>

#include "MenuScenes.h"
#include "SceneFiles.h"
#include "SceneFixture.h"
#include "frontend/LevelSelection.h"
#include "platform/core/Reflect.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Button.h"
#include "progress/SavedKeys.h"

namespace furrow {

// Stands in for the gameplay scene's controller: what SM held when the scene came up.
class LevelProbe : public Behaviour {
  FURROW_BEHAVIOUR(LevelProbe)

 public:
  // Static, so the value can be read without a pointer to the probe. A test resets it to -1, which
  // is no level, to tell a probe that never ran from one that saw level 0.
  static inline int seen_sm = -1;

 protected:
  void on_create() override { seen_sm = world().prefs().get_int("SM"); }
};
void LevelProbe::reflect(Reflector<LevelProbe>&) {}
FURROW_IMPLEMENT(LevelProbe)

namespace {

using testing::SceneFiles;
using testing::SceneFixture;

using testing::level_path;
using testing::lock_path;

constexpr const char* kPanel = testing::kLevelPanel;

// The loading screen and the vehicle panel start inactive, so a test that finds one active knows
// the level panel switched it on.
std::string level_scene() {
  return testing::canvas_scene({R"({"name": "Loading", "active": false})",
                                R"({"name": "VehicalSelection", "active": false})", testing::black_screen(),
                                testing::level_panel(true)});
}

TEST(LevelSelection, LockIconsCoverEveryLevelAboveTheUnlockedOne) {
  // Covers both ends: 0 opens only the first level, 14 is the last level, and 15 lies one past it
  // and must still leave all open.
  for (int lock : {0, 5, 13, 14, 15}) {
    SCOPED_TRACE("lock " + std::to_string(lock));
    SceneFixture f;
    f.prefs().set_int(progress::kLock, lock);
    f.load(level_scene());
    f.step();
    EXPECT_TRUE(f.log().contains(std::to_string(lock)));  // the bare number
    for (int level = 0; level < 15; ++level) {
      bool open = level <= lock;
      EXPECT_EQ(f.get<Button>(level_path(level)).enabled(), open) << "level " << level;
      // Level 0 has no icon, so icon numbers run one behind: with lock 5, level 6 is the first
      // closed one and shows icon 5.
      if (level > 0) {
        EXPECT_EQ(f.active(lock_path(level - 1)), !open) << "icon of level " << level;
      }
    }
  }
}

TEST(LevelSelection, ALockedButtonDoesNotReactToAClick) {
  SceneFixture f;
  f.ui().screen().set_size(800, 600);
  f.prefs().set_int(progress::kLock, 5);
  f.load(level_scene());
  f.step();
  // Level buttons are 50 pixels apart, so x = 370 falls 20 pixels into level 7's. The icon takes
  // the hit and no button is found behind it.
  ClickResult r = f.click(7 * 50 + 20, 20);  // on level 7's lock icon
  EXPECT_EQ(r.hit, &f.at(lock_path(6)));
  EXPECT_EQ(r.button, nullptr);
  // Pressing the button directly, past the icon, must fail too, since it is disabled.
  EXPECT_FALSE(f.press(level_path(7)));
  EXPECT_FALSE(f.prefs().has_key(progress::kSM));
  EXPECT_FALSE(f.active("Canvas/Loading"));

  r = f.click(5 * 50 + 20, 20);  // level 5 is open
  EXPECT_TRUE(r.pressed);
  EXPECT_EQ(f.prefs().get_int(progress::kSM), 5);
}

TEST(LevelSelection, TheMarksAreSetOnceAndNotRecomputedOnReturn) {
  SceneFixture f;
  f.prefs().set_int(progress::kLock, 5);
  f.load(level_scene());
  f.step();
  ASSERT_TRUE(f.press(std::string(kPanel) + "/Back"));
  f.advance(0.2);
  ASSERT_FALSE(f.active(kPanel));
  EXPECT_TRUE(f.active("Canvas/VehicalSelection"));
  // Lowering the lock from 5 to 0 would bring back icon 0 and disable level 1 if the marks were
  // worked out again.
  f.prefs().set_int(progress::kLock, 0);
  f.at(kPanel).set_active(true);
  f.step();
  EXPECT_FALSE(f.active(lock_path(0)));
  EXPECT_TRUE(f.get<Button>(level_path(1)).enabled());
  EXPECT_EQ(f.log().count("0"), 0);  // not logged again
}

TEST(LevelSelection, ReadsTheBalanceAndTheChosenVehicleAtStart) {
  SceneFixture f;
  f.prefs().set_int(progress::kPlayerCoin, 700);
  f.prefs().set_int(progress::kSV, 3);
  f.load(level_scene());
  f.step();
  EXPECT_EQ(f.get<LevelSelection>(kPanel).PlayerCoins, 700);
  // The field holds the stored index plus one: 3 becomes 4.
  EXPECT_EQ(f.get<LevelSelection>(kPanel).VehicalSelected, 4);
}

TEST(LevelSelection, ALevelButtonStoresTheLevelThenLoadsGameplayBehindTheLoadingScreen) {
  // The scene file names the probe by its class, so the type is registered before that scene
  // loads.
  types().add(LevelProbe::static_type());
  LevelProbe::seen_sm = -1;
  SceneFixture f;
  SceneFiles files;
  files.add("gameplay.scene.json", {"gameplay"},
            R"({"objects": [{"name": "Controller", "components": [{"class": "LevelProbe"}]}]})");
  files.attach(f.world());
  // Opens all fifteen levels, so that the button of level 7 reacts.
  f.prefs().set_int(progress::kLock, 14);
  f.load(level_scene());
  f.step();
  ASSERT_TRUE(f.press(level_path(7)));
  EXPECT_EQ(f.prefs().get_int(progress::kSM), 7);
  EXPECT_TRUE(f.active("Canvas/Loading"));  // at once
  EXPECT_TRUE(files.registry().background_load_pending());
  ASSERT_TRUE(SceneFiles::step_until_scene(f.world(), 0));
  // Proves the order: the level was stored before the gameplay scene created its objects.
  EXPECT_EQ(LevelProbe::seen_sm, 7);
  EXPECT_EQ(f.world().find_path(kPanel), nullptr);  // the menu scene went
}

TEST(LevelSelection, LeavingOrEnteringFadesTheOverlayAway) {
  SceneFixture f;
  f.load(level_scene());
  f.advance(0.3);
  EXPECT_FALSE(f.active("Canvas/BlackScreen"));
  ASSERT_TRUE(f.press(std::string(kPanel) + "/Back"));
  EXPECT_TRUE(f.active("Canvas/BlackScreen"));
  // The overlay is checked while its second fade is still running; a further 0.3 seconds see it
  // gone.
  f.advance(0.2);  // ShowNext: the panel goes, and its leaving fades the overlay out again
  EXPECT_FALSE(f.active(kPanel));
  EXPECT_TRUE(f.active("Canvas/BlackScreen"));
  f.advance(0.3);
  EXPECT_FALSE(f.active("Canvas/BlackScreen"));
}

}  // namespace
}  // namespace furrow

namespace furrow {
namespace {

TEST(LevelSelection, ThePlayOperationLoadsGameplayAtTheEndOfTheFrameWithTheStoredLevel) {
  testing::SceneFixture f;
  testing::SceneFiles files;
  files.add("gameplay.scene.json", {"gameplay"}, R"({"objects": [{"name": "Level"}]})");
  files.attach(f.world());
  f.load(level_scene());
  f.step();
  // Stored by hand, because this test calls the play operation directly and no level button has
  // written it.
  f.prefs().set_int(progress::kSM, 4);
  f.get<LevelSelection>(kPanel).OnClickPlay();
  EXPECT_TRUE(f.active("Canvas/BlackScreen"));
  // One step is enough here, unlike the level button's background load, which is stepped until the
  // scene arrives.
  f.step();
  EXPECT_EQ(f.world().current_scene_index(), 0);
  EXPECT_NE(f.world().find_path("Level"), nullptr);
  EXPECT_EQ(f.prefs().get_int(progress::kSM), 4);
}

}  // namespace
}  // namespace furrow
