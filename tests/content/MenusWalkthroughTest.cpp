// The menu walkthroughs of content/walkthroughs, played headless on the shipped
// scenes, and the layout that the menu controllers expect of those scenes.
#include <gtest/gtest.h>

#include <thread>

#include "MenusGame.h"
#include "ads/TovaloSdk.h"
#include "frontend/LevelSelection.h"
#include "frontend/VehicalSelection.h"
#include "platform/adclients/AdClients.h"
#include "platform/adclients/AdMobClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Widgets.h"
#include "progress/SavedKeys.h"
#include "promo/CrossPromo.h"
#include "promo/MerrowServerAds.h"

namespace furrow::testing {
namespace {

// One row of the table in the test below: a script to play and what must hold once it has ended.
struct Walkthrough {
  const char* file;
  bool quits;                 // the walkthrough ends by leaving the game
  const char* never_written;  // a key the walkthrough must leave unwritten, or nullptr
};

// Each script gets its own MenusGame, so a key saved by one can't help or spoil the next. A script
// that needs earlier progress has to make it itself, since the store is in memory and starts
// empty.
TEST(MenusWalkthroughs, EachPlaysThroughFromAFreshStore) {
  const Walkthrough cases[] = {
      {"menus_first_run.script", false, nullptr},
      {"menus_returning.script", false, nullptr},
      {"menus_settings_and_exit.script", true, nullptr},
      {"menus_bus_route.script", false, nullptr},
      {"menus_gate.script", true, progress::kPolicyAgreed},
      {"menus_back_key.script", true, nullptr},
      {"menus_gate_back_key.script", true, progress::kPolicyAgreed},
  };
  for (const Walkthrough& w : cases) {
    SCOPED_TRACE(w.file);
    MenusGame game;
    ASSERT_TRUE(game.host->load_index(0));
    std::string text = read_text(content_file(std::string("walkthroughs/") + w.file));
    // read_text gives an empty string for a file it can't open, so a misspelt name in the table
    // stops here and not as a confusing script result.
    ASSERT_FALSE(text.empty());
    LogCapture log;
    ScriptRunner runner(*game.host);
    ScriptResult r = MenusGame::play(text, runner);
    EXPECT_TRUE(r.ok) << "line " << r.line << ": " << r.expectation << "\n  seen: " << r.seen;
    for (const std::string& line : log.lines()) EXPECT_FALSE(is_error_line(line)) << line;
    // Compared both ways: a script that isn't meant to quit fails if it does.
    EXPECT_EQ(game.host->app().quit_requested(), w.quits);
    if (w.never_written) {
      EXPECT_FALSE(game.host->prefs().has_key(w.never_written));
    }
  }
}

TEST(MenusScenes, BothLoadRunAndUnloadWithoutErrorsAndTheMenuShowsItsPromoBanner) {
  // The pairs put both scenes in both roles, as the one that runs for 120 frames and as the one
  // that replaces it. The log capture starts before the first load, so errors from loading,
  // running and unloading all count.
  for (auto [scene, then] : {std::pair{"PrivacyPolicy", "MainMenu"}, std::pair{"MainMenu", "PrivacyPolicy"}}) {
    SCOPED_TRACE(scene);
    MenusGame game;
    LogCapture log;
    ASSERT_TRUE(game.host->load(scene));
    game.host->run_frames(120);
    EXPECT_EQ(game.host->world().current_scene_name(), scene);
    ASSERT_TRUE(game.host->load(then));  // every panel's on_disable runs as the scene goes
    for (const std::string& line : log.lines()) EXPECT_FALSE(is_error_line(line)) << line;
  }
  // The banner fades in once the demo catalogue and its picture have arrived.
  MenusGame game;
  ASSERT_TRUE(game.host->load("MainMenu"));
  SceneObject* banner = game.host->world().find_path("Canvas/MainMenu/PromoBanner");
  ASSERT_NE(banner, nullptr);
  auto* group = banner->get_component<CanvasGroup>();
  // The picture comes over a loopback connection in real time, so frames alone could run out
  // before it arrives; the 1 ms sleep gives the download at least five seconds in all. The loop
  // also ends when the frames are used up, which is why alpha is checked again below.
  for (int i = 0; i < 5000 && group->alpha != 1.0f; ++i) {
    game.host->step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(group->alpha, 1.0f);
  // This text depends on the rotation starting afresh: MenusGame's constructor sets
  // PromoBanner::pickGame to 0, whatever the two games before it in this test have shown.
  EXPECT_EQ(game.host->world().find_path("Canvas/MainMenu/PromoBanner/Text")->get_component<Text>()->text,
            "Orchard Rush: pick, pack and race the sunset");
}

// Remembers the two instances found at the gate, goes on to the menu by the Continue button, and
// looks for them again there.
TEST(MenusScenes, TheGatesAdManagerAndAdsSwitchAreTheOnlyOnesInTheMenu) {
  MenusGame game;
  ASSERT_TRUE(game.host->load_index(0));
  game.host->step();
  TovaloSdk* manager = TovaloSdk::Instance();
  ASSERT_NE(manager, nullptr);
  ASSERT_TRUE(manager->crossPromo);
  MerrowServerAds* ads_switch = MerrowServerAds::Instance();
  ASSERT_NE(ads_switch, nullptr);
  ASSERT_TRUE(game.host->world().find_path("Canvas/PrivacyPolicy/Dialog/Continue")->get_component<Button>()->press());
  // Completes the load behind the button press, so that the few frames that follow don't depend on
  // how fast the scene loads.
  game.host->scenes().finish_background_load();
  game.host->run_frames(3);
  ASSERT_EQ(game.host->world().current_scene_name(), "MainMenu");
  World& w = game.host->world();
  // The counts would show up a second copy brought in by the menu scene; the pointer comparisons
  // further down would show up a replacement, which leaves the count at one.
  EXPECT_EQ(w.find_components<TovaloSdk>().size(), 1u);
  EXPECT_EQ(w.find_components<MerrowServerAds>().size(), 1u);
  EXPECT_EQ(w.find_components<CrossPromo>().size(), 1u);
  EXPECT_EQ(TovaloSdk::Instance(), manager);
  EXPECT_EQ(MerrowServerAds::Instance(), ads_switch);
}

// What the controllers leave to the scene: the level buttons numbered in order
// with their locks on them, the shop laid out for the free vehicle at rising
// prices, the dialogs ready to zoom in, and the overlay covering the first frame.
TEST(MenusScenes, TheMenuLayoutIsWhatItsControllersExpect) {
  MenusGame game;
  ASSERT_TRUE(game.host->load("MainMenu"));
  World& w = game.host->world();
  // Throws because a fatal assertion can't be used in a lambda that returns a reference; the test
  // framework reports the exception, with the path, as a failure.
  auto at = [&](const std::string& path) -> SceneObject& {
    SceneObject* o = w.find_path(path);
    if (!o) throw std::runtime_error("no object at " + path);
    return *o;
  };
  auto& levels = *at("Canvas/LevelSelection").get_component<LevelSelection>();
  // Fifteen levels but fourteen locks, as level 0 has none. The lock of level n is therefore
  // Locks[n - 1]: Level1 has Locks[0] and Level14 has Locks[13].
  ASSERT_EQ(levels.Locks.size(), 14u);
  for (int n = 0; n < 15; ++n) {
    SCOPED_TRACE(n);
    SceneObject& level = at("Canvas/LevelSelection/Level" + std::to_string(n));
    auto* button = level.get_component<Button>();
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->on_click.size(), 1u);
    EXPECT_EQ(button->on_click[0].operation, "OnClickLevel");
    EXPECT_EQ(std::get<int>(button->on_click[0].arg), n);
    EXPECT_TRUE(button->enabled());
    if (n == 0) continue;
    SceneObject& lock = *levels.Locks[static_cast<std::size_t>(n - 1)];
    EXPECT_EQ(lock.parent(), &level);
    EXPECT_FALSE(lock.active_self());
  }

  auto& shop = *at("Canvas/VehicalSelection").get_component<VehicalSelection>();
  ASSERT_EQ(shop.VP.size(), 7u);
  EXPECT_EQ(shop.VP[0], 0);
  // Strictly rising from a first price of 0, so every vehicle but the first costs something and no
  // two cost the same.
  for (std::size_t i = 1; i < shop.VP.size(); ++i) EXPECT_GT(shop.VP[i], shop.VP[i - 1]);
  for (const ObjectRef* off : {&shop.Lock, &shop.Unlocked, &shop.BuyImage, &shop.BuyBtn, &shop.INSUFFIECIENT})
    EXPECT_FALSE((*off)->active_self()) << (*off)->path();
  EXPECT_TRUE(shop.PlayBtn->active_self());
  EXPECT_FALSE(shop.PriceText->enabled());

  for (const char* dialog : {"Canvas/Exit", "Canvas/Setting"}) {
    SceneObject& panel = at(dialog);
    EXPECT_FALSE(panel.active_self()) << dialog;
    EXPECT_EQ(panel.child(0)->transform().local_scale().x, 2.0f) << dialog;
  }
  SceneObject& black = at("Canvas/BlackScreen");
  EXPECT_TRUE(black.active_self());
  EXPECT_EQ(black.get_component<Image>()->colour.a, 1.0f);
  EXPECT_EQ(black.parent()->child(black.parent()->child_count() - 1), &black) << "drawn over every panel";
}

}  // namespace
}  // namespace furrow::testing

namespace furrow::testing {
namespace {

// The ladder hides the menu's banner; back on the menu it shows again.
TEST(MenusScenes, TheBannerIsBackOnTheMenuAfterTheLevelLadder) {
  MenusGame game;
  ASSERT_TRUE(game.host->load_index(0));
  // Asks the ad client for a visible banner view. This is not the PromoBanner object of the scene,
  // which another test covers.
  auto banner_shown = [&] {
    for (const auto& view : game.host->ad_clients().admob().views())
      if (view->kind() == AdView::Kind::Banner && view->visible()) return true;
    return false;
  };
  ScriptRunner runner(*game.host);
  ScriptResult r = MenusGame::play(R"(frames 2
click Canvas/PrivacyPolicy/Dialog/Continue
wait 1
click Canvas/MainMenu/Play
wait 1
click Canvas/VehicalSelection/Play
wait 1
expect active Canvas/LevelSelection yes
)",
                                   runner);
  ASSERT_TRUE(r.ok) << "line " << r.line << ": " << r.expectation << "\n  seen: " << r.seen;
  EXPECT_FALSE(banner_shown()) << "the ladder hides it";
  // The same runner carries on from the ladder, with no reload between the scripts. Two steps back
  // are needed, since the vehicle selection lies between the ladder and the menu.
  r = MenusGame::play(R"(click Canvas/LevelSelection/TopBar/Back
wait 1
click Canvas/VehicalSelection/TopBar/Back
wait 1
expect active Canvas/MainMenu yes
)",
                      runner);
  ASSERT_TRUE(r.ok) << "line " << r.line << ": " << r.expectation << "\n  seen: " << r.seen;
  EXPECT_TRUE(banner_shown());
}

}  // namespace
}  // namespace furrow::testing
