// A scene switch in a real window: the frame right after it draws, hit-tests
// and photographs the new scene's widgets, never the old scene's freed ones
// (run under the address sanitizer, a stale widget is a use after free).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "MenusGame.h"
#include "VirtualDisplay.h"
#include "frontend/Test.h"
#include "platform/gl/GameWindow.h"
#include "platform/picture/Picture.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"

namespace furrow::testing {
namespace {

namespace fs = std::filesystem;

std::shared_ptr<const Picture> read_png(const fs::path& file) {
  std::string bytes = read_text(file);
  std::string why;
  return decode_picture(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), why);
}

// Whether the picture at `scale` shows the screen rectangle `r` (laid out at scale 1)
// in something other than the colour around it: a widget drawn there.
bool shows(const Picture& pic, const Rect& r, int scale) {
  auto px = [&](float x, float y) {
    auto ix = static_cast<std::size_t>(x * static_cast<float>(scale));
    auto iy = static_cast<std::size_t>(y * static_cast<float>(scale));
    const unsigned char* p = &pic.rgba[(iy * static_cast<std::size_t>(pic.width) + ix) * 4];
    return p[0] << 16 | p[1] << 8 | p[2];
  };
  int inside = px(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
  return inside != px(r.x + r.width * 0.5f, r.y - 6) || inside != px(r.x - 6, r.y + r.height * 0.5f);
}

// Share of sampled pixels where two pictures of one size differ clearly.
double difference(const Picture& a, const Picture& b) {
  int differ = 0, all = 0;
  for (std::size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4 * 97, ++all) {
    int d = 0;
    for (std::size_t c = 0; c < 3; ++c) d += std::abs(a.rgba[i + c] - b.rgba[i + c]);
    differ += d > 60 ? 1 : 0;
  }
  return all ? static_cast<double>(differ) / all : 1.0;
}

struct SceneSwitchWindow : ::testing::Test {
  static inline std::unique_ptr<VirtualDisplay> display;
  static void SetUpTestSuite() { display = std::make_unique<VirtualDisplay>(); }
  static void TearDownTestSuite() { display.reset(); }
  void SetUp() override {
    if (!display->ready()) GTEST_SKIP() << display->why();
    dir = fs::temp_directory_path() / ("furrow-switch-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    if (!HasFailure() && !dir.empty()) fs::remove_all(dir);
  }

  // Steps whole frames (each drawn in the window) until one ends in a switch to `scene`.
  ::testing::AssertionResult step_into(MenusGame& game, const std::string& scene, int max_frames = 600) {
    for (int i = 0; i < max_frames; ++i) {
      game.host->step();
      if (game.host->world().current_scene_name() == scene) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no switch to '" << scene << "' in " << max_frames << " frames; still in '"
                                         << game.host->world().current_scene_name() << "'";
  }

  fs::path dir;
};

// The level ladder's tap loads level 0; the scripted `screenshot` comes on the
// very next command, then that frame is drawn and a tap is hit-tested.
TEST_F(SceneSwitchWindow, AScriptedScreenshotRightAfterALevelLoadsShowsTheLevelsOwnWidgets) {
  MenusGame game;
  game.host->prefs().set_int("SM", 0);
  GameWindow window;
  std::string why;
  ASSERT_TRUE(window.open(game.host->world(), "furrow test", 1280, 720, why)) << why;
  ASSERT_TRUE(game.host->load("mainmenu"));
  ScriptRunner runner(*game.host);
  runner.windowed = true;
  runner.screenshot = [&](const std::string& file) { return window.screenshot(game.host->world(), file, 1, why); };
  ScriptResult r = MenusGame::play(R"(wait 1
click Canvas/MainMenu/Play
wait 1
click Canvas/VehicalSelection/Play
wait 1
expect active Canvas/LevelSelection yes
tap Canvas/LevelSelection/Level0
)",
                                   runner);
  ASSERT_TRUE(r.ok) << "line " << r.line << ": " << r.expectation << "\n  seen: " << r.seen;
  ASSERT_TRUE(step_into(game, "gameplay"));

  fs::path shot = dir / "first_frame.png";
  r = MenusGame::play("screenshot " + shot.string() + "\n", runner);
  ASSERT_TRUE(r.ok) << r.seen << " " << why;

  // What the picture shows is the level's UI as laid out now.
  UiSystem& ui = game.host->ui();
  ASSERT_FALSE(ui.elements().empty());
  for (const UiElement& e : ui.elements()) ASSERT_TRUE(e.object) << "a widget of the old scene in the drawing list";
  std::shared_ptr<const Picture> pic = read_png(shot);
  ASSERT_TRUE(pic);
  ASSERT_EQ(pic->width, 1280);
  int drawn = 0, buttons = 0;
  for (const UiElement& e : ui.elements()) {
    if (!e.button || e.alpha < 0.5f || e.rect.width < 24 || e.rect.height < 24 || e.rect.x < 8 || e.rect.y < 8)
      continue;
    ++buttons;
    drawn += shows(*pic, e.rect, 1) ? 1 : 0;
  }
  ASSERT_GT(buttons, 0);
  EXPECT_GT(drawn, buttons / 2) << "the level's buttons in the picture";

  // The same frame drawn in the window, and a tap on one of the level's buttons.
  game.host->step();
  const UiElement* target = nullptr;
  for (const UiElement& e : ui.elements())
    if (e.button && e.button->can_press() && e.raycasts) target = &e;
  ASSERT_NE(target, nullptr);
  ClickResult hit = ui.hit_test(game.host->world(), target->rect.x + target->rect.width * 0.5f,
                                target->rect.y + target->rect.height * 0.5f);
  ASSERT_NE(hit.hit, nullptr);
  EXPECT_EQ(game.host->world().resolve(hit.hit->id()), hit.hit) << "a live widget of the level";
}

// The debug aid's key A pressed on the menu's first frame: its screenshot runs
// before that frame's GUI pass, when the list still held the gate's widgets.
TEST_F(SceneSwitchWindow, TheScreenshotKeyOnTheFirstFrameOfTheMenuPhotographsTheMenu) {
  MenusGame game;
  GameWindow window;
  std::string why;
  ASSERT_TRUE(window.open(game.host->world(), "furrow test", 1280, 720, why)) << why;
  ASSERT_TRUE(game.host->load_index(0));
  World& world = game.host->world();
  SceneObject& aid = world.create_object("DebugAid");
  aid.add_component<furrow::Test>();
  world.keep_across_loads(aid);
  game.host->run_frames(2);
  SceneObject* cont = world.find_path("Canvas/PrivacyPolicy/Dialog/Continue");
  ASSERT_NE(cont, nullptr);
  ASSERT_TRUE(window.screenshot(world, (dir / "gate.png").string(), 2, why)) << why;
  ASSERT_TRUE(cont->get_component<Button>()->press());
  ASSERT_TRUE(step_into(game, "MainMenu"));

  // The menu as it stands before its first frame (under its fade from black),
  // photographed between frames.
  ASSERT_TRUE(window.screenshot(world, (dir / "menu.png").string(), 2, why)) << why;
  // The aid saves "ss.png" where the game runs.
  fs::path was = fs::current_path();
  fs::current_path(dir);
  game.host->input().press(Key::A);
  game.host->step();
  fs::current_path(was);

  std::shared_ptr<const Picture> pic = read_png(dir / "ss.png"), menu = read_png(dir / "menu.png"),
                                 gate = read_png(dir / "gate.png");
  ASSERT_TRUE(pic) << "no ss.png";
  ASSERT_TRUE(menu && gate);
  ASSERT_EQ(pic->width, 2560);
  EXPECT_GT(difference(*gate, *menu), 0.3) << "the gate and the menu look alike: nothing to tell apart";
  EXPECT_LT(difference(*pic, *menu), 0.05) << "the key's picture is not the menu's";
}
}  // namespace
}  // namespace furrow::testing
