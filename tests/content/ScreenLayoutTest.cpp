// Every screen of the shipped game, in a window at 16:9 and at 4:3: nothing a
// player must read or press lies under the ad banner's strip at the bottom,
// under another overlay, or under a later widget of the user interface.
//
// Each screen is checked twice: from the UI's rectangles (the drawing list
// against the overlays' boxes and the banner strip) and from the picture's
// pixels (the frame drawn with the overlays and without them must agree inside
// every button and text of the screen).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include "Autopilot.h"
#include "MenusGame.h"
#include "VirtualDisplay.h"
#include "gameplay/gameplaycontroller.h"
#include "platform/adclients/AdClients.h"
#include "platform/adclients/AdMobClient.h"
#include "platform/gl/GameWindow.h"
#include "platform/gl/Overlays.h"
#include "platform/picture/Picture.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"
#include "promo/PromoBanner.h"

namespace furrow::testing {
namespace {

namespace fs = std::filesystem;

// Where a banner goes on every screen, shown or not: the bottom 50 pixels.
constexpr float kBannerStrip = 50;

// The first steps of every screen: the gate accepted, the menu up.
constexpr const char* kToMenu = "frames 2\nclick Canvas/PrivacyPolicy/Dialog/Continue\nwait 1\n";
constexpr const char* kToShop = "click Canvas/MainMenu/Play\nwait 1\n";
constexpr const char* kToLadder = "click Canvas/VehicalSelection/Play\nwait 1\n";
// Level 2 lost in the pond, as lose_by_hazard.play plays it.
constexpr const char* kToPond =
    "wait 2\ndrive-to Levels/L2/Pond 30\nwait 2.2\nexpect active HUD/FailedPanel yes\n"
    "expect text HUD/FailedPanel/Reason \"The tractor drove into the pond.\"\n";
constexpr const char* kToLevel = "tap Canvas/LevelSelection/Level0\nwait 0.5\nexpect scene gameplay\nwait 1\n";

struct ScreenCase {
  const char* name;
  const char* root;  // the screen's panel: its buttons and texts are checked
  std::string script;
  std::function<void()> then = {};  // what the script cannot do (end the mission)
  bool over_play = false;           // a panel over play: it covers the minimap too
};

std::vector<ScreenCase> screens() {
  std::string menu = kToMenu, shop = menu + kToShop, ladder = shop + kToLadder, level = ladder + kToLevel;
  auto complete = [] { gameplaycontroller::instance->MissionCompleteFun(); };
  return {
      {"gate", "Canvas/PrivacyPolicy", "frames 2\n"},
      {"menu", "Canvas/MainMenu", menu},
      {"shop_owned", "Canvas/VehicalSelection", shop},
      {"shop_not_owned", "Canvas/VehicalSelection", shop + "click Canvas/VehicalSelection/Right\nwait 0.5\n"},
      {"ladder_lock_0", "Canvas/LevelSelection", ladder},
      {"ladder_lock_15", "Canvas/LevelSelection", "set pref lock 15\n" + ladder},
      {"settings", "Canvas/Setting", menu + "click Canvas/MainMenu/Settings\nwait 0.5\n"},
      {"exit_dialog", "Canvas/Exit", menu + "click Canvas/MainMenu/Exit\nwait 0.5\n"},
      {"level_hud", "HUD/Gameplay", level + "wait 5\n"},
      {"level_hud_on_foot", "HUD/Gameplay",
       "set pref lock 1\n" + ladder + "tap Canvas/LevelSelection/Level1\nwait 0.5\nexpect scene gameplay\nwait 6\n" +
           "expect active HUD/Gameplay/Foot yes\n"},
      {"pause", "HUD/PausePanel", level + "click HUD/Gameplay/Pause\nframes 5\n", {}, true},
      {"complete", "HUD/CompletePanel", level, complete, true},
      {"failed",
       "HUD/FailedPanel",
       "set pref lock 2\n" + ladder + "tap Canvas/LevelSelection/Level2\nwait 0.5\nexpect scene gameplay\n" + kToPond,
       {},
       true},
      {"bus_hud", "UI/HUD", menu + "click Canvas/MainMenu/BusRoute\nwait 2\nexpect scene BusRoute\n"},
  };
}

std::string describe(const Rect& r) {
  std::ostringstream s;
  s << "(" << r.x << ", " << r.y << ") " << r.width << " x " << r.height;
  return s.str();
}

bool overlap(const Rect& a, const Rect& b) {
  return std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x) > 1 &&
         std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y) > 1;
}

bool inside(const SceneObject& obj, const SceneObject& root) {
  for (const SceneObject* o = &obj; o; o = o->parent())
    if (o == &root) return true;
  return false;
}

// What a player must read or press: shown texts, and buttons that react.
bool must_see(const UiElement& e) {
  if (e.alpha < 0.05f) return false;
  if (e.text && !e.text->text.empty()) return true;
  return e.button && e.button->enabled() && e.button->interactable;
}

// An image that hides what lies under it (a dimming veil, as on a locked level, does not).
bool opaque(const UiElement& e) { return e.image && e.image->colour.a * e.alpha >= 0.75f; }

// The drawing list, bottom first.
std::vector<const UiElement*> drawn(const UiSystem& ui) {
  std::vector<const UiElement*> list;
  for (const UiLayer& layer : ui.layers())
    for (std::size_t i = layer.begin; i < layer.end; ++i) list.push_back(&ui.elements()[i]);
  return list;
}

// The rectangles' verdict: each fault as a line.
std::vector<std::string> layout_faults(World& world, const SceneObject& root, int width, int height,
                                       const UiRenderer& font) {
  UiSystem& ui = *world.service<UiSystem>();
  ui.rebuild(world);
  std::vector<OverlayBox> over;
  for (const OverlayBox& b : overlay_boxes(world, width, height))
    if (b.over_ui) over.push_back(b);
  Rect strip{0, static_cast<float>(height) - kBannerStrip, static_cast<float>(width), kBannerStrip};
  std::vector<const UiElement*> list = drawn(ui);
  std::vector<std::string> faults;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const UiElement& e = *list[i];
    if (!inside(*e.object, root) || !must_see(e)) continue;
    std::string who = "'" + e.object->path() + "' at " + describe(e.rect);
    if (overlap(e.rect, strip)) faults.push_back(who + " lies in the banner's strip");
    if (e.text && !e.text->text.empty()) {
      float px = e.text->font_size * e.scale;
      float drawn_width = font.text_width(e.text->text, px);
      if (drawn_width > e.rect.width + 1 || px > e.rect.height + 1)
        faults.push_back(who + " is too small for its text \"" + e.text->text + "\" (" + std::to_string(drawn_width) +
                         " x " + std::to_string(px) + ")");
    }
    for (const OverlayBox& b : over)
      if (overlap(e.rect, b.rect)) faults.push_back(who + " lies under the " + b.label);
    for (std::size_t j = i + 1; j < list.size(); ++j) {
      const UiElement& o = *list[j];
      if (!inside(*o.object, *e.object) && opaque(o) && overlap(e.rect, o.rect))
        faults.push_back(who + " lies under '" + o.object->path() + "' at " + describe(o.rect));
    }
  }
  return faults;
}

class Shot {
 public:
  explicit Shot(const fs::path& file) {
    std::string bytes = read_text(file);
    std::string why;
    pic_ = decode_picture(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), why);
  }
  bool ok(int w, int h) const { return pic_ && pic_->width == w && pic_->height == h; }
  int at(int x, int y, int channel) const {
    return pic_
        ->rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(pic_->width) + static_cast<std::size_t>(x)) * 4 +
               static_cast<std::size_t>(channel)];
  }
  // Share of the pixels inside `r` that differ clearly between the two pictures.
  double difference(const Shot& other, const Rect& r) const {
    int x0 = std::max(0, static_cast<int>(r.x) + 1), y0 = std::max(0, static_cast<int>(r.y) + 1);
    int x1 = std::min(pic_->width, static_cast<int>(r.x + r.width) - 1);
    int y1 = std::min(pic_->height, static_cast<int>(r.y + r.height) - 1);
    long differ = 0, all = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++all) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d += std::abs(at(x, y, c) - other.at(x, y, c));
        if (d > 24) ++differ;
      }
    return all ? static_cast<double>(differ) / static_cast<double>(all) : 0;
  }
  // Mean of red, green and blue at the middle of `r`.
  double brightness(const Rect& r) const {
    double sum = 0;
    int n = 0;
    for (int y = static_cast<int>(r.y + r.height * 0.4f); y < static_cast<int>(r.y + r.height * 0.6f); ++y)
      for (int x = static_cast<int>(r.x + r.width * 0.4f); x < static_cast<int>(r.x + r.width * 0.6f); ++x, ++n)
        sum += at(x, y, 0) + at(x, y, 1) + at(x, y, 2);
    return n ? sum / (3.0 * n) : 0;
  }

 private:
  std::shared_ptr<const Picture> pic_;
};

struct ScreenLayout : ::testing::Test {
  static inline std::unique_ptr<VirtualDisplay> display;
  static void SetUpTestSuite() { display = std::make_unique<VirtualDisplay>(); }
  static void TearDownTestSuite() { display.reset(); }
  void SetUp() override {
    if (!display->ready()) GTEST_SKIP() << display->why();
  }
};

TEST_F(ScreenLayout, NothingToReadOrPressLiesUnderTheBannerOrAnotherOverlayAtSixteenByNineAndFourByThree) {
  fs::path dir = fs::temp_directory_path() / ("furrow-layout-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const ScreenCase& screen : screens()) {
    SCOPED_TRACE(screen.name);
    MenusGame game;
    ASSERT_TRUE(game.host->load_index(0));
    PlayerAutopilot autopilot;  // drives into the pond for the failed panel
    ScriptRunner runner(*game.host, &autopilot);
    ScriptResult r = MenusGame::play(screen.script, runner);
    ASSERT_TRUE(r.ok) << "line " << r.line << ": " << r.expectation << "\n  seen: " << r.seen;
    World& world = game.host->world();
    AdClients& ads = game.host->ad_clients();
    if (screen.then) {
      screen.then();
      game.host->run_frames(5);
    }
    if (SceneObject* promo = world.find_path("Canvas/MainMenu/PromoBanner"))
      // The promotion strip is part of the menu once its catalogue has arrived.
      for (int i = 0; i < 5000 && promo->get_component<CanvasGroup>()->alpha < 1.0f; ++i) {
        game.host->step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    // The pixels are checked under a banner on every screen that has an ad manager,
    // also where the game hides it (the ladder and play), to show the strip is free.
    for (const auto& view : ads.admob().views())
      if (view->kind() == AdView::Kind::Banner) view->show();
    // A full-screen ad (the menu's splash) is closed first: it covers every screen while it lasts.
    while (!ads.overlays().empty()) ads.close_overlay(ads.overlays().back().id);
    game.host->step();
    SceneObject* root = world.find_path(screen.root);
    ASSERT_NE(root, nullptr) << screen.root;
    ASSERT_TRUE(root->active_in_hierarchy()) << screen.root;

    for (auto [w, h] : {std::pair{1280, 720}, std::pair{1024, 768}}) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
      GameWindow window;
      std::string why;
      ASSERT_TRUE(window.open(world, "furrow test", w, h, why)) << why;
      ASSERT_EQ(window.width(), w);
      ASSERT_EQ(window.height(), h);
      install_overlays(window);
      game.host->run_frames(3);  // laid out for this size
      std::string faults;
      for (const std::string& fault : layout_faults(world, *root, w, h, window.ui())) faults += "\n  " + fault;
      EXPECT_EQ(faults, "");

      std::string base = std::string(screen.name) + "_" + std::to_string(w) + "x" + std::to_string(h);
      fs::path with = dir / (base + ".png"), without = dir / (base + "_bare.png");
      ASSERT_TRUE(window.screenshot(world, with.string(), 1, why)) << why;
      window.draw_underlay = nullptr;
      window.draw_overlay = nullptr;
      ASSERT_TRUE(window.screenshot(world, without.string(), 1, why)) << why;
      Shot a(with), b(without);
      ASSERT_TRUE(a.ok(w, h));
      ASSERT_TRUE(b.ok(w, h));
      if (screen.over_play) {
        // The minimap belongs to play: the panel's veil dims it like the rest of the farm.
        auto boxes = overlay_boxes(world, w, h);
        auto map = std::find_if(boxes.begin(), boxes.end(),
                                [](const OverlayBox& o) { return o.kind == OverlayBox::Kind::Minimap; });
        ASSERT_NE(map, boxes.end()) << "the level shows its minimap";
        install_overlays(window);
        root->set_active(false);
        game.host->step();
        fs::path open = dir / (base + "_no_panel.png");
        ASSERT_TRUE(window.screenshot(world, open.string(), 1, why)) << why;
        root->set_active(true);
        game.host->step();
        window.draw_underlay = nullptr;
        window.draw_overlay = nullptr;
        Shot c(open);
        ASSERT_TRUE(c.ok(w, h));
        EXPECT_LT(a.brightness(map->rect), 0.8 * c.brightness(map->rect)) << "the panel covers the minimap";
      }
      for (const OverlayBox& box : overlay_boxes(world, w, h)) {
        if (box.kind != OverlayBox::Kind::Banner) continue;
        EXPECT_GT(a.difference(b, box.rect), 0.5) << "the " << box.label << " is drawn";
      }
      UiSystem& ui = *world.service<UiSystem>();
      for (const UiElement* e : drawn(ui)) {
        if (!inside(*e->object, *root) || !must_see(*e)) continue;
        EXPECT_LT(a.difference(b, e->rect), 0.02)
            << "an overlay is drawn over '" << e->object->path() << "' at " << describe(e->rect);
      }
    }
  }
  // The pictures stay for a look when something failed, or when asked for.
  if (!HasFailure() && !std::getenv("FURROW_KEEP_SCREENSHOTS")) fs::remove_all(dir);
  else std::printf("screenshots kept in %s\n", dir.c_str());
}

}  // namespace
}  // namespace furrow::testing
