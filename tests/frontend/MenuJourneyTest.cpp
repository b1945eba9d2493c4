#include <gtest/gtest.h>

#include "MenuScenes.h"
#include "SceneFiles.h"
#include "SceneFixture.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Widgets.h"
#include "progress/SavedKeys.h"

namespace furrow {
namespace {

using namespace furrow::testing;

// The main-menu scene with the real panels: menu, vehicle selection, level selection.
std::string menu_with_panels() {
  return canvas_scene(
      {R"({"name": "MainMenu", "children": [)" + button_json("Play", "Canvas", "OnClickPlay") + "]}",
       vehicle_panel(false), level_panel(false), R"({"name": "Loading", "active": false})", black_screen()},
      R"(, {"class": "mainmenu", "MainMenu": "Canvas/MainMenu", "VehicalSelection": "Canvas/VehicalSelection",
          "BlackScreen": "Canvas/BlackScreen"})");
}

TEST(MenuJourney, FromAFirstStartThroughTheShopIntoALevel) {
  SceneFixture f;
  SceneFiles files;
  files.add("gameplay.scene.json", {"gameplay"}, R"({"objects": [{"name": "Level"}]})");
  files.attach(f.world());
  f.load(menu_with_panels());
  f.advance(0.3);

  ASSERT_TRUE(f.press("Canvas/MainMenu/Play"));
  f.advance(0.2);
  ASSERT_TRUE(f.active(kVehiclePanel));
  // The panel read the balance only after the menu had seeded it.
  EXPECT_EQ(f.get<Text>(std::string(kVehiclePanel) + "/Coins").text, "100");
  EXPECT_TRUE(f.active(std::string(kVehiclePanel) + "/Play"));  // the free vehicle

  ASSERT_TRUE(f.press(std::string(kVehiclePanel) + "/Play"));
  EXPECT_EQ(f.prefs().get_int(progress::kSV), 0);
  f.advance(0.2);
  ASSERT_TRUE(f.active(kLevelPanel));
  EXPECT_FALSE(f.active(kVehiclePanel));
  f.step();
  EXPECT_TRUE(f.log().contains("0"));
  EXPECT_TRUE(f.active(lock_path(0)));
  EXPECT_TRUE(f.active(lock_path(13)));

  // Back to the shop and forward again: the same vehicle, the same marks.
  ASSERT_TRUE(f.press(std::string(kLevelPanel) + "/Back"));
  f.advance(0.2);
  EXPECT_TRUE(f.active(kVehiclePanel));
  ASSERT_TRUE(f.press(std::string(kVehiclePanel) + "/Play"));
  f.advance(0.2);
  ASSERT_TRUE(f.active(kLevelPanel));
  f.advance(0.3);
  EXPECT_FALSE(f.active("Canvas/BlackScreen"));

  ASSERT_TRUE(f.press(level_path(0)));
  EXPECT_TRUE(f.active("Canvas/Loading"));
  ASSERT_TRUE(SceneFiles::step_until_scene(f.world(), 0));
  EXPECT_NE(f.world().find_path("Level"), nullptr);
  EXPECT_EQ(f.world().find_path("Canvas"), nullptr);
}

}  // namespace
}  // namespace furrow
