/*
 * Opens a window on a virtual display, lets a small scene run and checks what was drawn. Most
 * tests save a screenshot, decode it again and look at a few pixels, with wide limits because
 * light and letter edges shift the exact values. Others read the counters of the window's UI
 * painter, to see that text layouts are reused and that textures are let go. A frame has to be
 * stepped after a change to the UI before its counters are read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "SceneFixture.h"
#include "VirtualDisplay.h"
#include "platform/gl/GameWindow.h"
#include "platform/picture/Picture.h"
#include "platform/ui/Widgets.h"

using furrow::testing::SceneFixture;
using furrow::testing::VirtualDisplay;

namespace furrow {
namespace {

namespace fs = std::filesystem;

// One virtual display serves the whole suite. Where it cannot be had, each test is skipped with
// the reason instead of failing.
struct WindowTest : ::testing::Test {
  static inline std::unique_ptr<VirtualDisplay> display;
  static void SetUpTestSuite() { display = std::make_unique<VirtualDisplay>(); }
  static void TearDownTestSuite() { display.reset(); }
  void SetUp() override {
    if (!display->ready()) GTEST_SKIP() << display->why();
  }
};

// A file that cannot be opened gives an empty buffer to the decoder. The reason for a failure is
// dropped here, so callers test the pointer they get back.
std::shared_ptr<const Picture> read_png(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string why;
  return decode_picture(bytes.data(), bytes.size(), why);
}

// Points at the red byte of a pixel, with green and blue after it. The pointer is good only while
// the picture lives, and x and y must lie inside it.
const unsigned char* pixel(const Picture& p, int x, int y) {
  return &p.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) * 4];
}

TEST_F(WindowTest, DrawsWhatTheActiveCameraSeesAndSavesItAtTwiceTheSize) {
  SceneFixture f;
  f.load(R"({"objects": [
    {"name": "Cam", "position": [0, 1, -6], "components": [{"class": "Camera", "depth": 1}]},
    {"name": "Other", "position": [0, 1, 50], "rotation": [0, 180, 0], "components": [{"class": "Camera", "depth": 0}]},
    {"name": "Crate", "position": [0, 1, 0], "components": [{"class": "MeshRenderer", "mesh": "Box", "size": [2, 2, 2], "colour": [1, 0, 0]}]}
  ]})");
  GameWindow win;
  std::string why;
  ASSERT_TRUE(win.open(f.world(), "test", 320, 200, why)) << why;
  f.step();
  fs::path shot = fs::temp_directory_path() / ("furrow-shot-" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(win.screenshot(f.world(), shot.string(), 2, why)) << why;
  auto pic = read_png(shot);
  ASSERT_TRUE(pic);
  // Measured against the size the window reports, not the 320 by 200 that was asked for.
  EXPECT_EQ(pic->width, win.width() * 2);
  EXPECT_EQ(pic->height, win.height() * 2);
  const unsigned char* centre = pixel(*pic, pic->width / 2, pic->height / 2);
  EXPECT_GT(centre[0], 60) << "the red crate is in the middle";
  // Compares the channels with each other, as light changes how bright the red comes out but
  // leaves it far ahead of green and blue.
  EXPECT_GT(centre[0], 3 * centre[1]);
  EXPECT_GT(centre[0], 3 * centre[2]);
  const unsigned char* top = pixel(*pic, 4, 4);
  EXPECT_GT(top[2], top[0]) << "sky above";
  // The crate switched off: the middle shows what lies behind it.
  f.at("Crate").get_component<MeshRenderer>()->set_enabled(false);
  // Writes over the first file. The first picture is already decoded in memory and is not
  // affected.
  ASSERT_TRUE(win.screenshot(f.world(), shot.string(), 1, why)) << why;
  auto pic2 = read_png(shot);
  ASSERT_TRUE(pic2);
  const unsigned char* behind = pixel(*pic2, pic2->width / 2, pic2->height / 2);
  EXPECT_LT(behind[0], 2 * behind[1]) << "no red left in the middle";
  // After a failed check the file is left in the temporary folder, where it can be looked at.
  if (!HasFailure()) fs::remove(shot);
}

}  // namespace
}  // namespace furrow

namespace furrow {
namespace {

// Green fills the left half on the canvas with order 5, and blue fills everything on the one with
// order 1. The higher canvas comes first in the scene, so drawing in the order of loading would
// put blue on top and fail.
TEST_F(WindowTest, DrawsPanelsInSortingOrderWithTheirFadeAndText) {
  SceneFixture f;
  f.load(R"({"objects": [
    {"name": "Cam", "components": [{"class": "Camera"}]},
    {"name": "Top", "components": [{"class": "Canvas", "sorting_order": 5}], "children": [
      {"name": "Green", "components": [{"class": "RectLayout", "anchor_min": [0, 0, 0], "anchor_max": [0.5, 1, 0], "size": [0, 0, 0]},
                                       {"class": "Image", "colour": [0, 1, 0, 1]}]}]},
    {"name": "Bottom", "components": [{"class": "Canvas", "sorting_order": 1}], "children": [
      {"name": "Blue", "components": [{"class": "RectLayout", "anchor_min": [0, 0, 0], "anchor_max": [1, 1, 0], "size": [0, 0, 0]},
                                      {"class": "Image", "colour": [0, 0, 1, 1]}], "children": [
        {"name": "Label", "components": [{"class": "RectLayout", "anchor_min": [0.5, 0, 0], "anchor_max": [1, 0.5, 0], "size": [0, 0, 0]},
                                         {"class": "Text", "text": "WWWWWW", "font_size": 120, "colour": [1, 1, 1, 1]}]}]}]}
  ]})");
  GameWindow win;
  std::string why;
  ASSERT_TRUE(win.open(f.world(), "test", 320, 200, why)) << why;
  f.step();
  fs::path shot = fs::temp_directory_path() / ("furrow-ui-" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(win.screenshot(f.world(), shot.string(), 1, why)) << why;
  auto pic = read_png(shot);
  ASSERT_TRUE(pic);
  // Both samples are taken three quarters of the way down, below the label, which lies in the
  // upper right quarter.
  const unsigned char* left = pixel(*pic, pic->width / 4, pic->height * 3 / 4);
  EXPECT_GT(left[1], 200) << "the higher canvas draws on top";
  EXPECT_LT(left[2], 50);
  const unsigned char* right = pixel(*pic, pic->width * 3 / 4, pic->height * 3 / 4);
  EXPECT_GT(right[2], 200) << "the lower canvas shows where nothing covers it";
  int white = 0;
  for (int x = pic->width / 2; x < pic->width; ++x)
    for (int y = 0; y < pic->height / 2; ++y)
      if (pixel(*pic, x, y)[0] > 200 && pixel(*pic, x, y)[1] > 200) ++white;
  EXPECT_GT(white, 100) << "the label's letters are drawn";
  // Faded out by a canvas group: the blue panel is gone.
  f.at("Bottom").add_component<CanvasGroup>().alpha = 0;
  // Runs a frame with the group's alpha at 0 before the next picture is taken.
  f.step();
  ASSERT_TRUE(win.screenshot(f.world(), shot.string(), 1, why)) << why;
  auto faded = read_png(shot);
  ASSERT_TRUE(faded);
  EXPECT_LT(pixel(*faded, faded->width * 3 / 4, faded->height * 3 / 4)[2], 250);
  // The older pointer still reads the first picture, which pic keeps alive. The pixel must differ
  // from it, as the scene now shows where the panel was.
  EXPECT_NE(pixel(*faded, faded->width * 3 / 4, faded->height * 3 / 4)[2], right[2]);
  if (!HasFailure()) fs::remove(shot);
}

}  // namespace
}  // namespace furrow

namespace furrow {
namespace {

// The two labels hold the same text at different sizes, 40 and 20, so a single layout has to serve
// both.
TEST_F(WindowTest, AnUnchangedTextIsLaidOutOnceAndAgainOnlyWhenItChanges) {
  SceneFixture f;
  f.load(R"({"objects": [
    {"name": "Cam", "components": [{"class": "Camera"}]},
    {"name": "Panel", "components": [{"class": "Canvas"}], "children": [
      {"name": "Title", "components": [{"class": "RectLayout", "anchor_min": [0, 0, 0], "anchor_max": [1, 1, 0], "size": [0, 0, 0]},
                                       {"class": "Text", "text": "Dairy Valley", "font_size": 40}]},
      {"name": "Same", "components": [{"class": "RectLayout", "anchor_min": [0, 0, 0], "anchor_max": [1, 0.5, 0], "size": [0, 0, 0]},
                                      {"class": "Text", "text": "Dairy Valley", "font_size": 20}]}]}
  ]})");
  GameWindow win;
  std::string why;
  ASSERT_TRUE(win.open(f.world(), "test", 320, 200, why)) << why;
  f.step(5);
  EXPECT_EQ(win.ui().text_layouts_made(), 1u) << "five frames, two labels, one text: laid out once";
  f.get<Text>("Panel/Title").set_text("Orchard Rush");
  f.step(5);
  // The count only grows: one layout for the old text, which the second label still shows, and one
  // for the new.
  EXPECT_EQ(win.ui().text_layouts_made(), 2u);
  // What the cache lays out is what is drawn.
  fs::path shot = fs::temp_directory_path() / ("furrow-text-" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(win.screenshot(f.world(), shot.string(), 1, why)) << why;
  auto pic = read_png(shot);
  ASSERT_TRUE(pic);
  int lit = 0;
  // The title's box covers the whole canvas, so its text is looked for along the middle row.
  for (int x = 0; x < pic->width; ++x)
    if (pixel(*pic, x, pic->height / 2)[0] > 200) ++lit;
  EXPECT_GT(lit, 10) << "the title's letters cross the middle row";
  if (!HasFailure()) fs::remove(shot);
}

// A promotion shows a new picture at every pick: the textures of those let go do not pile up.
TEST_F(WindowTest, TheTexturesOfPicturesLetGoAreDeleted) {
  SceneFixture f;
  f.load(R"({"objects": [
    {"name": "Cam", "components": [{"class": "Camera"}]},
    {"name": "Panel", "components": [{"class": "Canvas"}], "children": [
      {"name": "Pic", "components": [{"class": "RectLayout", "size": [64, 64, 0]}, {"class": "RawImage"}]}]}
  ]})");
  GameWindow win;
  std::string why;
  ASSERT_TRUE(win.open(f.world(), "test", 320, 200, why)) << why;
  // Makes a new 4 by 4 picture at each call, 64 bytes all set to 200. Only its identity matters
  // here, not what it shows.
  auto picture = [] {
    auto p = std::make_shared<Picture>();
    p->width = p->height = 4;
    p->rgba.assign(4 * 4 * 4, 200);
    return std::shared_ptr<const Picture>(std::move(p));
  };
  RawImage& image = f.get<RawImage>("Panel/Pic");
  std::vector<std::shared_ptr<const Picture>> shown;  // held, so that no two share an address
  for (int i = 0; i < 5; ++i) {
    shown.push_back(picture());
    image.set_picture(shown.back());
    f.step();
  }
  // All five pictures are still held by the list, so each keeps its texture although only the last
  // is on show.
  EXPECT_EQ(win.ui().textures_held(), 5u);
  // The image takes a sixth picture first and so lets go of the fifth. Clearing the list then
  // drops the last hold on all five, and the next frame can delete their textures.
  image.set_picture(picture());
  shown.clear();
  f.step();
  EXPECT_EQ(win.ui().textures_held(), 1u) << "only the picture still shown keeps a texture";
}

// Guards against a mirrored picture, which checks at the middle of the screen would not notice.
TEST_F(WindowTest, TheDriversRightIsTheScreensRight) {
  SceneFixture f;
  f.load(R"({"objects": [
    {"name": "Cam", "position": [0, 1, -8], "components": [{"class": "Camera"}]},
    {"name": "RightCrate", "position": [3, 1, 0], "components": [{"class": "MeshRenderer", "size": [2, 2, 2], "colour": [1, 0, 0]}]}
  ]})");
  GameWindow win;
  std::string why;
  ASSERT_TRUE(win.open(f.world(), "test", 320, 200, why)) << why;
  f.step();
  fs::path shot = fs::temp_directory_path() / ("furrow-right-" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(win.screenshot(f.world(), shot.string(), 1, why)) << why;
  auto pic = read_png(shot);
  ASSERT_TRUE(pic);
  // Looks along the middle row, since the camera and the crate's centre are both at height 1. The
  // extra 20 keeps nearly black pixels from counting as red: 10, 0, 0 does not pass.
  auto red = [&](int x) {
    const unsigned char* p = pixel(*pic, x, pic->height / 2);
    return p[0] > 2 * p[1] + 20;
  };
  EXPECT_TRUE(red(pic->width * 3 / 4)) << "a crate at +x, seen from behind, stands on the right";
  // In a mirrored picture the crate would stand on this side.
  EXPECT_FALSE(red(pic->width / 4));
  fs::remove(shot);
}

}  // namespace
}  // namespace furrow
