/*
 * Tests the vehicle panel by pressing its buttons in a canvas scene and reading back what is shown
 * and what is stored. The open() helper stores a balance, loads the scene and lets the bars
 * settle; shown() then gathers the visible state into one comparable value. Ownership lives in
 * preference keys such as V3L, so a test that needs an owned vehicle must store its flag before
 * open(). Purchases, the choice of vehicle and the return to other panels are checked against both
 * the store and the scene.
 */
#include <gtest/gtest.h>

#include "MenuScenes.h"
#include "SceneFixture.h"
#include "frontend/VehicalSelection.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Widgets.h"
#include "progress/SavedKeys.h"

namespace furrow {
namespace {

using testing::SceneFixture;

using testing::kVehiclePanel;
using testing::vehicle_panel;

constexpr const char* kPanel = kVehiclePanel;

std::string path(const std::string& child) { return std::string(kPanel) + "/" + child; }

// The table is raw JSON text placed in the scene, which lets a test pass one of the wrong length.
// The default has seven entries, one for each model V0 to V6.
std::string vehicle_scene(const std::string& vpower = "[0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7]") {
  return testing::canvas_scene({R"({"name": "MainMenu", "active": false})",
                                R"({"name": "LevelSelection", "active": false})", testing::black_screen(),
                                vehicle_panel(true, vpower)});
}

// Everything the player sees of the panel.
struct Shown {
  // The defaulted equality compares every field, bar scales included, and compares floats exactly.
  // Snapshots are therefore comparable only once the bars have stopped moving.
  std::vector<bool> models;
  bool lock, unlocked, buy_image, price_shown, play, buy, insufficient;
  std::string price, coins;
  Vec3 power, speed, acceleration, handling;
  bool operator==(const Shown&) const = default;
};

class VehicalSelectionTest : public ::testing::Test {
 protected:
  // The balance has to be stored before the load, because the panel is active in the scene and
  // reads it when it opens.
  void open(int coins, const std::string& vpower = "[0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7]") {
    f.prefs().set_int(progress::kPlayerCoin, coins);
    f.load(vehicle_scene(vpower));
    f.advance(0.3);  // the bars have settled and the overlay is gone
  }
  Shown shown() {
    Shown s;
    for (int i = 0; i < 7; ++i) s.models.push_back(f.active(path("Models/V" + std::to_string(i))));
    s.lock = f.active(path("Lock"));
    s.unlocked = f.active(path("Unlocked"));
    s.buy_image = f.active(path("BuyImage"));
    s.price_shown = f.get<Text>(path("Price")).enabled();
    s.play = f.active(path("Play"));
    s.buy = f.active(path("Buy"));
    s.insufficient = f.active(path("Insufficient"));
    s.price = f.get<Text>(path("Price")).text;
    s.coins = f.get<Text>(path("Coins")).text;
    s.power = f.at(path("Power")).transform().local_scale();
    s.speed = f.at(path("Speed")).transform().local_scale();
    s.acceleration = f.at(path("Acceleration")).transform().local_scale();
    s.handling = f.at(path("Handling")).transform().local_scale();
    return s;
  }
  VehicalSelection& panel() { return f.get<VehicalSelection>(kPanel); }
  // The presses follow each other with no frame between them, and the bars settle once at the end.
  // A failed press leaves this helper at once but does not by itself end the calling test.
  void step_right(int times) {
    for (int i = 0; i < times; ++i) ASSERT_TRUE(f.press(path("Right")));
    f.advance(0.2);
  }
  SceneFixture f;
};

TEST_F(VehicalSelectionTest, OpeningShowsTheBalanceTheFirstModelAndItsBars) {
  open(250);
  Shown s = shown();
  EXPECT_EQ(s.coins, "250");
  EXPECT_EQ(s.models, (std::vector<bool>{true, false, false, false, false, false, false}));
  EXPECT_EQ(s.power, (Vec3{0.1f, 1, 1}));  // the X scale is the stat; y and z untouched
  EXPECT_EQ(s.handling, (Vec3{0.9f, 1, 1}));
  EXPECT_FALSE(f.active("Canvas/BlackScreen"));
}

TEST_F(VehicalSelectionTest, SteppingPastEitherEndChangesNothing) {
  open(100);
  Shown at_first = shown();
  ASSERT_TRUE(f.press(path("Left")));
  f.advance(0.2);
  EXPECT_EQ(shown(), at_first);
  EXPECT_EQ(panel().vehicalNumber, 0);

  // Six steps from vehicle 0 reach index 6, the last of seven. The seventh press below is still
  // accepted by the button, yet the whole snapshot stays equal.
  step_right(6);
  ASSERT_EQ(panel().vehicalNumber, 6);
  Shown at_last = shown();
  EXPECT_TRUE(at_last.models[6]);
  EXPECT_EQ(at_last.power.x, 0.7f);
  EXPECT_EQ(at_last.price, "5000");
  step_right(1);
  EXPECT_EQ(shown(), at_last);
  EXPECT_EQ(panel().vehicalNumber, 6);
}

TEST_F(VehicalSelectionTest, ALockedVehicleShowsItsPriceAndTheBuyButton) {
  open(100);
  // Two steps select index 2, whose bar takes the third table entry, 0.3.
  step_right(2);
  Shown s = shown();
  EXPECT_EQ(s.models, (std::vector<bool>{false, false, true, false, false, false, false}));
  EXPECT_TRUE(s.lock && s.unlocked && s.buy_image && s.price_shown && s.buy);
  EXPECT_FALSE(s.play);
  EXPECT_EQ(s.price, "600");
  EXPECT_EQ(s.power.x, 0.3f);
}

TEST_F(VehicalSelectionTest, BuyingNeedsABalanceAtLeastThePrice) {
  struct Case {
    int coins;
    bool bought;
  };
  // The two balances sit on either side of the limit: 100 pays the price exactly and leaves 0,
  // while 99 is refused, keeps its coins and opens the Insufficient notice.
  for (Case c : {Case{100, true}, Case{99, false}}) {  // vehicle 1 costs 100
    SCOPED_TRACE(std::to_string(c.coins) + " coins");
    SceneFixture s;
    s.prefs().set_int(progress::kPlayerCoin, c.coins);
    s.load(vehicle_scene());
    s.step();
    ASSERT_TRUE(s.press(path("Right")));
    ASSERT_TRUE(s.press(path("Buy")));
    EXPECT_EQ(s.prefs().get_int(progress::kPlayerCoin), c.bought ? 0 : c.coins);
    // A refused purchase must not create the key at all, not even with a zero in it.
    EXPECT_EQ(s.prefs().has_key("V1L"), c.bought);
    EXPECT_EQ(s.get<Text>(path("Coins")).text, c.bought ? "0" : std::to_string(c.coins));
    EXPECT_EQ(s.active(path("Insufficient")), !c.bought);
    EXPECT_EQ(s.active(path("Play")), c.bought);
    EXPECT_EQ(s.active(path("Buy")), !c.bought);
    EXPECT_EQ(s.active(path("Lock")), !c.bought);
    // A bought vehicle shows no price badge beside Play; one still for sale keeps it.
    EXPECT_EQ(s.active(path("BuyImage")), !c.bought);
    EXPECT_EQ(s.get<Text>(path("Price")).enabled(), !c.bought);
    if (!c.bought) {
      ASSERT_TRUE(s.press(path("Insufficient/Close")));
      EXPECT_FALSE(s.active(path("Insufficient")));
    }
  }
}

TEST_F(VehicalSelectionTest, TwoPurchasesInOneVisitUseTheLoweredWorkingBalance) {
  open(1000);
  // Buying vehicle 2 lowers the working balance from 1000 to 400. That is too little for the next
  // price of 500, even though the store is made to say 9999. The refusal writes nothing, so 9999
  // stays in the store while the panel goes on showing 400.
  step_right(2);  // 600
  ASSERT_TRUE(f.press(path("Buy")));
  EXPECT_EQ(f.prefs().get_int(progress::kPlayerCoin), 400);
  // The store is changed behind the panel's back: the panel keeps its own count.
  f.prefs().set_int(progress::kPlayerCoin, 9999);
  step_right(1);  // 500
  ASSERT_TRUE(f.press(path("Buy")));
  EXPECT_TRUE(f.active(path("Insufficient")));
  EXPECT_FALSE(f.prefs().has_key("V3L"));
  EXPECT_EQ(f.prefs().get_int(progress::kPlayerCoin), 9999);
  EXPECT_EQ(f.get<Text>(path("Coins")).text, "400");
}

TEST_F(VehicalSelectionTest, AnyStoredFlagOtherThanZeroCountsAsOwned) {
  // Stored ahead of open(), so the flag is in place when the panel looks. With 0 coins, Play can
  // appear only through ownership.
  f.prefs().set_int("V4L", 7);
  open(0);
  step_right(4);
  Shown s = shown();
  EXPECT_TRUE(s.play);
  EXPECT_FALSE(s.buy || s.lock || s.unlocked || s.buy_image || s.price_shown);
  EXPECT_EQ(s.price, "1000");  // hidden, the text kept
}

TEST_F(VehicalSelectionTest, ABoughtVehicleStaysOwnedAfterSteppingAwayAndBack) {
  open(1000);
  step_right(3);
  ASSERT_TRUE(f.press(path("Buy")));
  EXPECT_EQ(f.prefs().get_int("V3L"), 1);
  // Goes on to vehicle 4 and back to 3, so the panel must work out the ownership of 3 again
  // instead of keeping what the purchase left on screen.
  step_right(1);
  ASSERT_TRUE(f.press(path("Left")));
  f.advance(0.2);
  Shown s = shown();
  EXPECT_TRUE(s.play);
  EXPECT_FALSE(s.lock || s.price_shown || s.buy);
}

TEST_F(VehicalSelectionTest, PlayWritesTheChoiceBeforeThePanelsSwitch) {
  // Vehicle 2 has to be owned, since Play is hidden on a locked one.
  f.prefs().set_int("V2L", 1);
  open(100);
  step_right(2);
  ASSERT_TRUE(f.press(path("Play")));
  EXPECT_EQ(f.prefs().get_int(progress::kSV), 2);
  EXPECT_TRUE(f.active("Canvas/BlackScreen"));
  EXPECT_FALSE(f.active("Canvas/LevelSelection"));
  // The choice is stored and the overlay raised at the press itself, but the panels change later:
  // after 11 frames LevelSelection is still off, and the twelfth turns it on. At 60 frames a
  // second that is 0.2 seconds, which is why other tests advance by 0.2 after a switch.
  f.step(11);
  EXPECT_FALSE(f.active("Canvas/LevelSelection"));
  f.step();
  EXPECT_TRUE(f.active("Canvas/LevelSelection"));
  EXPECT_FALSE(f.active(kPanel));
  EXPECT_FALSE(f.active("Canvas/MainMenu"));
}

TEST_F(VehicalSelectionTest, BackWritesNothingAndReturnsToTheMenu) {
  open(100);
  step_right(2);
  ASSERT_TRUE(f.press(path("Back")));
  f.advance(0.2);
  EXPECT_FALSE(f.prefs().has_key(progress::kSV));
  EXPECT_TRUE(f.active("Canvas/MainMenu"));
  EXPECT_FALSE(f.active(kPanel));
  EXPECT_FALSE(f.active("Canvas/LevelSelection"));

  // Coming back shows the same vehicle and reads the balance anew.
  f.prefs().set_int(progress::kPlayerCoin, 321);
  // No frame is stepped before the checks, so the balance must be read during activation itself.
  // The selected index survives because the panel object was only hidden, not rebuilt.
  f.at(kPanel).set_active(true);
  EXPECT_EQ(panel().vehicalNumber, 2);
  EXPECT_EQ(f.get<Text>(path("Coins")).text, "321");
}

TEST_F(VehicalSelectionTest, ATableWithoutAnEntryPerVehicleIsRefusedWhenTheSceneLoads) {
  // Uses try_load because the load is expected to fail. The logged message must give both the
  // needed and the actual number of entries.
  EXPECT_FALSE(f.try_load(vehicle_scene("[0.1, 0.2, 0.3]")));
  EXPECT_TRUE(f.log().contains_text("Vpower needs 7 entries, one per vehicle, and has 3"));
}

}  // namespace
}  // namespace furrow
