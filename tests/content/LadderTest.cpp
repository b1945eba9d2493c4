// The levels played the way a player reaches them: from the privacy gate through
// the menus and the level ladder, each from a store where only `lock` opens it,
// and the whole ladder in one run from an empty store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Autopilot.h"
#include "Autoplay.h"
#include "MenusGame.h"

namespace furrow::testing {
namespace {

namespace fs = std::filesystem;

fs::path walkthroughs() { return fs::path(FURROW_CONTENT_SOURCE_DIR) / "walkthroughs"; }

std::string level_file(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "level%02d.play", n);
  return name;
}

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The way into level n: the gate, the menu, the shop's free tractor, the ladder.
std::string route_to(int n) {
  return "frames 2\nclick Canvas/PrivacyPolicy/Dialog/Continue\nwait 0.5\nexpect scene MainMenu\nwait 0.5\n"
         "click Canvas/MainMenu/Play\nwait 0.3\nclick Canvas/VehicalSelection/Play\nwait 0.6\n"
         "tap Canvas/LevelSelection/Level" +
         std::to_string(n) + "\nwait 0.5\nexpect scene gameplay\nexpect pref SM " + std::to_string(n) + "\n";
}

class LevelFromTheMenus : public ::testing::TestWithParam<int> {};

TEST_P(LevelFromTheMenus, IsWonByPlayingItAndOpensTheNext) {
  int n = GetParam();
  MenusGame game;
  game.host->prefs().set_int("lock", n);
  ASSERT_TRUE(game.host->load_index(0));
  PlayerAutopilot pilot;
  ScriptRunner runner(*game.host, &pilot);
  ScriptResult r = MenusGame::play(route_to(n) + read_all(walkthroughs() / level_file(n)), runner);
  ASSERT_TRUE(r.ok) << "level " << n << ", line " << r.line << ": " << r.expectation << "\n  seen: " << r.seen;
  EXPECT_EQ(game.host->prefs().get_int("lock"), n + 1);
}

INSTANTIATE_TEST_SUITE_P(Ladder, LevelFromTheMenus, ::testing::Range(0, 15),
                         [](const ::testing::TestParamInfo<int>& i) { return "Level" + std::to_string(i.param); });

TEST(Autoplay, WinsTheWholeLadderFromAnEmptyStore) {
  MenusGame game;
  ASSERT_TRUE(game.host->load_index(0));
  PlayerAutopilot pilot;
  std::vector<std::string> lines;
  int won = run_autoplay(*game.host, pilot, walkthroughs(), [&](const std::string& l) { lines.push_back(l); });
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  EXPECT_EQ(won, 15) << all;
  EXPECT_EQ(game.host->prefs().get_int("lock"), 15);
  ASSERT_EQ(lines.size(), 15u) << all;
  EXPECT_EQ(lines[14].rfind("level 14: won, ", 0), 0u) << lines[14];
}

}  // namespace
}  // namespace furrow::testing
