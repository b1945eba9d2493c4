// The mission-end ads of a real run: the shipped ad manager, made by the privacy
// gate and kept into the gameplay scene, rotates sequence 2 at each completion
// and failure, and falls back when the chosen network has nothing ready.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Autopilot.h"
#include "MenusGame.h"
#include "ads/TovaloSdk.h"
#include "platform/adclients/AdClients.h"
#include "platform/ui/Button.h"

namespace furrow::testing {
namespace {

namespace fs = std::filesystem;

std::string walkthrough(const char* name) {
  std::ifstream in(fs::path(FURROW_CONTENT_SOURCE_DIR) / "walkthroughs" / name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(AdsInPlay, CompletingAndFailingALevelShowWhatSequenceTwoRotatesToWithFailOver) {
  MenusGame game;
  game.host->ad_clients().fill().applovin = AdFillMode::None;  // AppLovin never has an ad
  game.host->prefs().set_int("PolicyAgreed", 1);
  ASSERT_TRUE(game.host->load("PrivacyPolicy"));  // makes the ad manager, then passes on to the menu
  for (int i = 0; i < 10; ++i) game.host->step();
  ASSERT_EQ(game.host->world().current_scene_name(), "MainMenu");
  ASSERT_TRUE(game.host->load("gameplay"));

  PlayerAutopilot pilot;
  ScriptRunner runner(*game.host, &pilot);
  LogCapture log;
  // Completion: sequence 2's first network, the AdMob interstitial, is shown.
  ScriptResult r = MenusGame::play(walkthrough("level00.play"), runner);
  ASSERT_TRUE(r.ok) << r.line << ": " << r.expectation << " / " << r.seen;
  auto after = [&](const std::string& first, const std::vector<std::string>& then) {
    auto it = std::find(log.lines().begin(), log.lines().end(), first);
    for (const std::string& line : then) {
      if (it == log.lines().end()) return ::testing::AssertionFailure() << "no \"" << first << "\"";
      it = std::find(it, log.lines().end(), line);
      if (it == log.lines().end())
        return ::testing::AssertionFailure() << "no \"" << line << "\" after \"" << first << "\"";
    }
    return ::testing::AssertionSuccess();
  };
  EXPECT_TRUE(after("mission complete fun", {"1", "ADMOBINTERSTITIAL", "ADS: AdMob interstitial shown"}));
  log.clear();

  // Failure, after a restart: AppLovin's turn, nothing ready, the promo interstitial instead.
  r = MenusGame::play("click HUD/CompletePanel/Restart\nframes 3\n" + walkthrough("lose_by_time.play"), runner);
  ASSERT_TRUE(r.ok) << r.line << ": " << r.expectation << " / " << r.seen;
  EXPECT_TRUE(after("2", {"APPLOVIN", "Failed: APPLOVIN", "fail over result True"}));
}

// The level buttons start a level, so they ask for the navigation ad as the
// Play button would: the shipped sequence 1 skips its first call, so the next
// call of that sequence shows its first network.
TEST(AdsInPlay, ALevelButtonOfTheMenuAsksForTheNavigationAd) {
  MenusGame game;
  game.host->prefs().set_int("PolicyAgreed", 1);
  ASSERT_TRUE(game.host->load("PrivacyPolicy"));
  for (int i = 0; i < 10; ++i) game.host->step();
  ASSERT_EQ(game.host->world().current_scene_name(), "MainMenu");
  World& w = game.host->world();
  w.find_path("Canvas/LevelSelection")->set_active(true);
  game.host->step();
  ASSERT_TRUE(w.find_path("Canvas/LevelSelection/Level0")->get_component<Button>()->press());
  TovaloSdk* manager = TovaloSdk::Instance();
  ASSERT_NE(manager, nullptr);
  LogCapture log;
  manager->ShowSequence(1);
  ASSERT_GE(log.lines().size(), 2u) << "the level start was the sequence's skipped first call";
  EXPECT_EQ(log.lines()[0], "1");
  EXPECT_EQ(log.lines()[1], "MERROWINTERSTITIAL");
}

}  // namespace
}  // namespace furrow::testing
