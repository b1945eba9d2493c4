// The menus in a real window: the screenshot walkthrough played under a
// display, and each of its pictures checked for what a player should see there.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "MenusGame.h"
#include "VirtualDisplay.h"
#include "platform/gl/GameWindow.h"
#include "platform/picture/Picture.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow::testing {
namespace {

namespace fs = std::filesystem;

struct Rgb {
  int r, g, b;
};

class Shot {
 public:
  explicit Shot(const fs::path& file) {
    std::string bytes = read_text(file);
    std::string why;
    pic_ = decode_picture(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), why);
  }
  bool ok() const { return pic_ && pic_->width == 1280 && pic_->height == 720; }
  // The picture is laid out for 1280 x 720, the menus' design size.
  Rgb at(int x, int y) const {
    const unsigned char* p = &pic_->rgba[(static_cast<std::size_t>(y) * 1280 + static_cast<std::size_t>(x)) * 4];
    return {p[0], p[1], p[2]};
  }
  // Distinct colours on a coarse grid: a blank or one-colour frame has one or two.
  std::size_t colours() const {
    std::set<int> seen;
    for (int y = 0; y < 720; y += 8)
      for (int x = 0; x < 1280; x += 8) {
        Rgb c = at(x, y);
        seen.insert((c.r / 16) << 8 | (c.g / 16) << 4 | (c.b / 16));
      }
    return seen.size();
  }
  // Share of grid points where the two pictures differ clearly.
  double difference(const Shot& other) const {
    int differ = 0, all = 0;
    for (int y = 0; y < 720; y += 8)
      for (int x = 0; x < 1280; x += 8, ++all) {
        Rgb a = at(x, y), b = other.at(x, y);
        if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60) ++differ;
      }
    return static_cast<double>(differ) / all;
  }

 private:
  std::shared_ptr<const Picture> pic_;
};

// Colours by what dominates, loose enough for shading and blending.
bool green(Rgb c) { return c.g > 120 && c.g > c.r + 40 && c.g > c.b + 60; }
bool red(Rgb c) { return c.r > 160 && c.r > c.g + 100 && c.r > c.b + 100; }
bool cream(Rgb c) { return c.r > 230 && c.g > 220 && c.b > 190 && c.b < c.r; }
bool yellow(Rgb c) { return c.r > 220 && c.g > 160 && c.b < 90; }
bool orange(Rgb c) { return c.r > 220 && c.g > 100 && c.g < 170 && c.b < 60; }
bool sky(Rgb c) { return c.b > 180 && c.b > c.r + 40; }
bool dark(Rgb c) { return c.r + c.g + c.b < 240; }

::testing::AssertionResult is(bool (*test)(Rgb), const char* what, Rgb c) {
  if (test(c)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "not " << what << ": (" << c.r << ", " << c.g << ", " << c.b << ")";
}
#define EXPECT_COLOUR(test, colour) EXPECT_TRUE(is(test, #test, colour))

struct MenusWindow : ::testing::Test {
  static inline std::unique_ptr<VirtualDisplay> display;
  static void SetUpTestSuite() { display = std::make_unique<VirtualDisplay>(); }
  static void TearDownTestSuite() { display.reset(); }
  void SetUp() override {
    if (!display->ready()) GTEST_SKIP() << display->why();
  }
};

TEST_F(MenusWindow, TheScreenshotWalkthroughShowsTheGateTheMenuTheShopTheLevelsAndLevelZero) {
  fs::path dir = fs::temp_directory_path() / ("furrow-menus-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The walkthrough writes its pictures where it runs; here they go to a scratch folder.
  std::string script = read_text(content_file("walkthroughs/menus_screenshots.script"));
  script =
      std::regex_replace(script, std::regex("^screenshot ", std::regex::multiline), "screenshot " + dir.string() + "/");

  MenusGame game;
  GameWindow window;
  std::string why;
  ASSERT_TRUE(window.open(game.host->world(), "furrow test", 1280, 720, why)) << why;
  ASSERT_EQ(window.width(), 1280);
  ASSERT_EQ(window.height(), 720);
  ASSERT_TRUE(game.host->load_index(0));
  ScriptRunner runner(*game.host);
  runner.windowed = true;
  runner.screenshot = [&](const std::string& file) { return window.screenshot(game.host->world(), file, 1, why); };
  ScriptResult r = MenusGame::play(script, runner);
  ASSERT_TRUE(r.ok) << "line " << r.line << ": " << r.expectation << "\n  seen: " << r.seen << " " << why;

  Shot gate(dir / "gate.png"), menu(dir / "menu.png"), shop(dir / "shop.png"), locked(dir / "shop_locked.png"),
      levels(dir / "levels.png"), gameplay(dir / "gameplay.png");
  for (const Shot* s : {&gate, &menu, &shop, &locked, &levels, &gameplay}) {
    ASSERT_TRUE(s->ok());
    EXPECT_GT(s->colours(), 8u) << "a frame with something on it";
  }
  // The gate: the policy dialog on paper, Quit in red, Continue in green.
  EXPECT_COLOUR(cream, gate.at(240, 420));
  EXPECT_COLOUR(red, gate.at(345, 578));
  EXPECT_COLOUR(green, gate.at(655, 578));
  // The menu after Continue: another picture, the green Play button, the yellow title.
  EXPECT_GT(menu.difference(gate), 0.3);
  EXPECT_COLOUR(green, menu.at(465, 345));
  EXPECT_COLOUR(red, menu.at(1122, 75));
  int title = 0;
  for (int x = 400; x < 880; x += 2) title += yellow(menu.at(x, 125)) ? 1 : 0;
  EXPECT_GT(title, 30) << "the yellow letters of the title";
  // The shop: the 3D showroom through the panel, its bar on top, Play for the owned vehicle.
  EXPECT_COLOUR(sky, shop.at(120, 110));
  EXPECT_COLOUR(dark, shop.at(300, 12));
  EXPECT_COLOUR(green, shop.at(945, 630));
  int model = 0;
  for (int x = 200; x < 700; x += 4) model += dark(shop.at(x, 340)) ? 1 : 0;
  EXPECT_GT(model, 10) << "the tractor on its turntable";
  // Vehicle 1: Buy in orange instead of Play, the yellow price badge.
  EXPECT_COLOUR(orange, locked.at(945, 630));
  EXPECT_COLOUR(yellow, locked.at(640, 630));
  // The levels: the first one open in yellow, the next ones dimmed under their locks.
  EXPECT_COLOUR(yellow, levels.at(155, 280));
  EXPECT_COLOUR(dark, levels.at(360, 280));
  // Level 0, reached by the ladder: the sky over the farm, the grain button, another picture.
  EXPECT_COLOUR(sky, gameplay.at(20, 20));
  Rgb grain = gameplay.at(1120, 420);
  EXPECT_TRUE(grain.r > 190 && grain.g > 150 && grain.b < 110) << grain.r << ", " << grain.g << ", " << grain.b;
  EXPECT_GT(gameplay.difference(levels), 0.3);
  if (!HasFailure()) fs::remove_all(dir);
}

// Level 0 in a window: the farm under the HUD during the briefing, then a
// different picture once the briefing has closed and the tractor has driven on.
TEST_F(MenusWindow, LevelZeroShowsTheHudOverTheFarmAndMovesOn) {
  MenusGame game;
  game.host->prefs().set_int("SM", 0);
  ASSERT_TRUE(game.host->load("gameplay"));
  GameWindow window;
  std::string why;
  ASSERT_TRUE(window.open(game.host->world(), "Furrow", 1280, 720, why)) << why;
  fs::path dir = fs::temp_directory_path() / ("furrow-level0-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (int i = 0; i < 60; ++i) game.host->step();
  ASSERT_TRUE(window.screenshot(game.host->world(), (dir / "briefing.png").string(), 1, why)) << why;
  for (int i = 0; i < 360; ++i) game.host->step();  // the briefing closes after 5 s
  for (SceneObject* o : {game.host->world().find_path("HUD/Gameplay/Drive/Accelerate")})
    if (o)
      if (auto* b = o->get_component<DrivingButton>()) b->pressed = true, b->input = 1;
  for (int i = 0; i < 120; ++i) game.host->step();
  ASSERT_TRUE(window.screenshot(game.host->world(), (dir / "driving.png").string(), 1, why)) << why;
  Shot briefing(dir / "briefing.png"), driving(dir / "driving.png");
  ASSERT_TRUE(briefing.ok());
  ASSERT_TRUE(driving.ok());
  EXPECT_GT(briefing.colours(), 12u);
  EXPECT_COLOUR(sky, briefing.at(20, 20));
  Rgb grain = briefing.at(1120, 420);
  EXPECT_TRUE(grain.r > 190 && grain.g > 150 && grain.b < 110)
      << "the mustard grain button: " << grain.r << ", " << grain.g << ", " << grain.b;
  EXPECT_COLOUR(dark, briefing.at(60, 190)) << "the mission panel";
  EXPECT_FALSE(dark(driving.at(60, 190))) << "the briefing has closed";
  EXPECT_GT(driving.difference(briefing), 0.1) << "the tractor drove on";
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
}  // namespace furrow::testing
