/*
 * Loads a small farm, opens a real window on a virtual display and judges the minimap by the
 * colours of pixels read back from a screenshot. The fixture finds the map's box once. After that
 * take() runs a frame and keeps the picture, and on_map() picks a pixel by its place on the disc.
 * The colour checks are loose ranges, not exact values. The last test takes no picture: it calls a
 * renderer of its own and counts how often the plan is painted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "SceneFixture.h"
#include "VirtualDisplay.h"
#include "platform/gl/GameWindow.h"
#include "platform/gl/MinimapRenderer.h"
#include "platform/gl/Overlays.h"
#include "platform/minimap/Minimap.h"
#include "platform/picture/Picture.h"
#include "platform/scene/SceneLoader.h"

using furrow::testing::SceneFixture;
using furrow::testing::VirtualDisplay;

namespace furrow {
namespace {

namespace fs = std::filesystem;

// A road running north-south 20 m west of the player, a field 20 m east of it,
// and a marker on the road 20 m south; the map shows 40 m from its middle to its rim.
const char* kFarm = R"({"objects": [
  {"name": "Cam", "position": [0, 30, -60], "rotation": [20, 0, 0], "components": [{"class": "Camera"}]},
  {"name": "Tractor", "position": [0, 1, 0]},
  {"name": "Map", "components": [{"class": "MinimapController", "player": "Tractor", "range": 80}]},
  {"name": "Road", "position": [-20, 0.035, 0], "components": [
    {"class": "MeshRenderer", "size": [8, 0.07, 300], "texture": "textures/asphalt.png"}]},
  {"name": "Field", "position": [20, 0.025, 0], "components": [
    {"class": "MeshRenderer", "size": [30, 0.05, 300], "colour": [0.85, 0.7, 0.3]}]},
  {"name": "Barn", "position": [20, 3, 30], "components": [
    {"class": "MeshRenderer", "size": [10, 6, 8], "colour": [0.7, 0.12, 0.1]}]},
  {"name": "Point", "position": [-20, 0, -20], "components": [{"class": "MinimapMarker", "colour": [1, 0, 1]}]}
]})";

struct Rgb {
  int r, g, b;
};

// The virtual display is shared by the whole suite, while the scene, window and library are new
// for each test. Members are destroyed in reverse order, so the window goes before the scene and
// the scene before the library. Keep that order when adding members.
struct MinimapLook : ::testing::Test {
  static inline std::unique_ptr<VirtualDisplay> display;
  static void SetUpTestSuite() { display = std::make_unique<VirtualDisplay>(); }
  static void TearDownTestSuite() { display.reset(); }
  ContentLibrary library{FURROW_CONTENT_SOURCE_DIR};
  SceneFixture f;
  GameWindow win;
  Rect box;
  std::shared_ptr<const Picture> pic;

  void SetUp() override {
    // Without a display the test body does not run. TearDown still does, and only clears the
    // library pointer.
    if (!display->ready()) GTEST_SKIP() << display->why();
    // The road names a texture of the content folder, so the library is set before the scene is
    // loaded.
    set_default_content_library(&library);
    f.load(kFarm);
    std::string why;
    ASSERT_TRUE(win.open(f.world(), "test", 640, 360, why)) << why;
    install_overlays(win);
    f.step();
    auto boxes = overlay_boxes(f.world(), win.width(), win.height());
    auto map = std::find_if(boxes.begin(), boxes.end(),
                            [](const OverlayBox& o) { return o.kind == OverlayBox::Kind::Minimap; });
    // Stops here if the scene shows no map, as the end iterator must not be dereferenced below.
    ASSERT_NE(map, boxes.end());
    box = map->rect;
  }
  // The global pointer refers to a member of this fixture, so it is cleared before the fixture is
  // destroyed.
  void TearDown() override { set_default_content_library(nullptr); }

  // Takes the picture by way of a PNG in the temporary folder, with the process id in its name so
  // that test processes running side by side do not share a file. The scale of 1 lets the
  // coordinates of the map's box be used directly as pixels of the picture.
  std::shared_ptr<const Picture> shot() {
    fs::path file = fs::temp_directory_path() / ("furrow-minimap-" + std::to_string(::getpid()) + ".png");
    std::string why;
    EXPECT_TRUE(win.screenshot(f.world(), file.string(), 1, why)) << why;
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(file);
    return decode_picture(bytes.data(), bytes.size(), why);
  }
  static Rgb pixel(const Picture& p, int x, int y) {
    // Rows follow each other from the top, four bytes to a pixel. Nothing checks the range, so x
    // and y must lie inside the picture.
    const std::uint8_t* c =
        &p.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) * 4];
    return {c[0], c[1], c[2]};
  }
  // The map's pixel at (sx, sy) radii from its middle (right, down).
  Rgb on_map(float sx, float sy) const {
    // Three pixels short of the box's half width, so that a sample one radius out still falls
    // inside the box.
    float inner = box.width / 2 - 3;
    return pixel(*pic, static_cast<int>(box.x + box.width / 2 + sx * inner),
                 static_cast<int>(box.y + box.height / 2 + sy * inner));
  }
  // Kept apart from shot() because a fatal ASSERT may only stand in a function that returns void.
  void take() {
    f.step();
    pic = shot();
    ASSERT_TRUE(pic);
  }
};

std::string show(Rgb c) { return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b); }
// Nearly grey: the channels lie within 25 of each other. The limit on green keeps out white, such
// as the player's arrow.
bool asphalt(Rgb c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) < 25 && c.g < 170; }
// The field's colour in the scene is about 217, 179, 77 before any light: red is 140 over blue and
// green 102 over it. Red not falling behind green tells it from grass.
bool field(Rgb c) { return c.r > c.b + 60 && c.g > c.b + 30 && c.r >= c.g - 5; }
bool grass(Rgb c) { return c.g > c.r + 10 && c.g > c.b + 10; }
bool magenta(Rgb c) { return c.r > 170 && c.b > 170 && c.g < 110; }

TEST_F(MinimapLook, TheMapShowsTheLevelFromAboveWithTheMarkersOnTop) {
  take();
  EXPECT_TRUE(asphalt(on_map(-0.5f, -0.3f))) << "the road, west: " << show(on_map(-0.5f, -0.3f));
  EXPECT_TRUE(field(on_map(0.5f, -0.3f))) << "the field, east: " << show(on_map(0.5f, -0.3f));
  EXPECT_TRUE(grass(on_map(0, -0.3f))) << "the grass between: " << show(on_map(0, -0.3f));
  EXPECT_TRUE(magenta(on_map(-0.5f, 0.5f))) << "the marker, over the road: " << show(on_map(-0.5f, 0.5f));
  Rgb player = on_map(0, 0.05f);
  EXPECT_GT(std::min({player.r, player.g, player.b}), 200) << "the player's arrow in the middle: " << show(player);
  // Road, field, grass, the barn: colours of their own, each over a good patch of the disc.
  std::map<int, int> colours;
  float inner = box.width / 2 - 3, cx = box.x + box.width / 2, cy = box.y + box.height / 2;
  for (int y = static_cast<int>(cy - inner); y < static_cast<int>(cy + inner); ++y)
    for (int x = static_cast<int>(cx - inner); x < static_cast<int>(cx + inner); ++x) {
      float dx = static_cast<float>(x) - cx, dy = static_cast<float>(y) - cy;
      // The loop runs over a square. This leaves out its corners and a rim two pixels wide, so
      // only the disc is counted.
      if (dx * dx + dy * dy > (inner - 2) * (inner - 2)) continue;
      Rgb c = pixel(*pic, x, y);
      // Keeps the top three bits of each channel, so that close shades mostly share one key. For
      // example 217, 179, 77 becomes 6, 5, 2 and the key 426.
      ++colours[(c.r >> 5) << 6 | (c.g >> 5) << 3 | (c.b >> 5)];
    }
  int large = static_cast<int>(std::count_if(colours.begin(), colours.end(), [](auto& e) { return e.second >= 40; }));
  EXPECT_GE(large, 4) << "distinct colours over 40 pixels each";
}

TEST_F(MinimapLook, TurningTheVehicleAQuarterTurnsThePicture) {
  take();
  ASSERT_TRUE(asphalt(on_map(-0.5f, 0)));
  ASSERT_TRUE(field(on_map(0.3f, -0.5f)) || field(on_map(0.5f, 0)));
  // Facing east: the road (west) lies behind, below the player; the field ahead, above.
  f.at("Tractor").transform().set_euler({0, 90, 0});
  take();
  // Facing east, the left of the map is north. Half a radius is 20 m, so this point is 20 m north
  // of the player, between the road and the field.
  EXPECT_TRUE(grass(on_map(-0.5f, 0))) << "where the road was: " << show(on_map(-0.5f, 0));
  EXPECT_TRUE(asphalt(on_map(-0.3f, 0.5f))) << "the road, behind: " << show(on_map(-0.3f, 0.5f));
  EXPECT_TRUE(field(on_map(0.3f, -0.5f))) << "the field, ahead: " << show(on_map(0.3f, -0.5f));
  // The marker (south-west of the player) now shows behind on the right, still over the road.
  EXPECT_TRUE(magenta(on_map(0.5f, 0.5f))) << show(on_map(0.5f, 0.5f));
  // This point now shows the road 20 m north of the player, where no marker stands.
  EXPECT_FALSE(magenta(on_map(-0.5f, 0.5f))) << show(on_map(-0.5f, 0.5f));
}

TEST_F(MinimapLook, NothingOfTheMapIsDrawnOutsideItsRoundFrame) {
  take();
  auto with = pic;
  // Takes the map out of the second picture. The first stays alive through its own shared pointer
  // when take() replaces pic.
  win.draw_underlay = nullptr;
  take();
  // Two opposite corners, each with four pixels between it and the box's edge. With a radius of
  // 50, such a point is about 46 * 1.41 = 65 from the middle and so well outside the disc.
  for (auto [x, y] : {std::pair{box.x + 4, box.y + 4}, std::pair{box.x + box.width - 5, box.y + box.height - 5}}) {
    Rgb a = pixel(*with, static_cast<int>(x), static_cast<int>(y));
    Rgb b = pixel(*pic, static_cast<int>(x), static_cast<int>(y));
    EXPECT_LE(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 6)
        << "the frame's corner shows the scene behind: " << show(a) << " against " << show(b);
  }
}

TEST_F(MinimapLook, ThePlanIsPaintedOncePerLevelAndNotAgainAsThePlayerDrivesAndTurns) {
  // A renderer of the test's own, so its count holds nothing painted by the window's overlays.
  MinimapRenderer map;
  auto frame = [&] {
    f.step();
    win.ui().begin(win.width(), win.height());
    map.draw(f.world(), f.get<MinimapController>("Map"), win.ui(), box, win.width(), win.height(), {1, 1, 1, 1}, "");
    win.ui().end();
  };
  // Five frames, each 3 m further on and 30 degrees further round, ending at 12 m and 120 degrees.
  for (int i = 0; i < 5; ++i) {
    f.at("Tractor").transform().set_position({static_cast<float>(i) * 3, 1, 0});
    f.at("Tractor").transform().set_euler({0, static_cast<float>(i) * 30, 0});
    frame();
  }
  EXPECT_EQ(map.plans_painted(), 1);
  // The next level comes with a scene of its own: a new controller.
  f.world().destroy(f.at("Map"));
  f.step();
  f.load(R"({"objects": [{"name": "Map", "components": [{"class": "MinimapController", "player": "Tractor"}]}]})");
  frame();
  frame();
  // Two frames with the new controller add one plan to the count, not two.
  EXPECT_EQ(map.plans_painted(), 2);
}

}  // namespace
}  // namespace furrow
