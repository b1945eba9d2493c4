/*
 * Checks where UI widgets land on the screen and what reaches the list that drawing works from.
 * Small scenes are written as JSON and loaded onto a screen of known size, and the resulting
 * rectangles are compared with ones worked out by hand. screen_rect is asked straight after
 * loading, while the element and layer lists are read only after a step. x runs right and y runs
 * down from the top-left corner, so anchor (1, 1) is the bottom-right one.
 */
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"

namespace furrow {
namespace {

using testing::SceneFixture;

// Both JSON strings are spliced into the body of an object, so they hold bare key-value pairs,
// with no braces round them and no trailing comma.
struct LayoutCase {
  const char* what;
  const char* widget;  // the components and children of "Canvas/Panel/W", as JSON
  const char* panel;   // the Panel's RectLayout fields and scale
  Rect expected;
};

// The panel text goes in before the widget text, the reverse of their order in the struct, because
// W is nested inside Panel.
std::string scene_for(const LayoutCase& c) {
  return std::string(R"({"objects": [{"name": "Canvas", "components": [{"class": "Canvas"}],
      "children": [{"name": "Panel", )") +
         c.panel + R"(, "children": [{"name": "W", )" + c.widget + "}]}]}]}";
}

// Along an axis, the length is the anchor span times the parent's length plus `size`; the pivot
// sits at its own fraction of that span, moved by `offset`. For the 10-pixel margin the width is
// 800 - 20 = 780 and the left edge 400 - 0.5 * 780 = 10. Under the half-scale panel, the child's
// centre is 100 right of the panel's pivot at 400; that shrinks to 50, so the 50-pixel child
// starts at 450 - 25 = 425.
TEST(Layout, AnchorsSizesOffsetsPivotsAndScalesPlaceEachRectangle) {
  // Cases that leave out anchors and pivot count on both being centred: a 400 x 200 panel then
  // starts at (200, 200) and ends at (600, 400), which puts the 30-pixel corner widget at (570,
  // 370).
  const std::vector<LayoutCase> cases = {
      {"a fixed-size widget at the centre of a full-screen panel",
       R"("components": [{"class": "RectLayout", "size": [200, 100, 0]}])",
       R"("components": [{"class": "RectLayout", "anchor_min": [0, 0, 0], "anchor_max": [1, 1, 0], "size": [0, 0, 0]}])",
       {300, 250, 200, 100}},
      {"stretched with a 10-pixel margin on every side",
       R"("components": [{"class": "RectLayout", "anchor_min": [0, 0, 0], "anchor_max": [1, 1, 0], "size": [-20, -20, 0]}])",
       R"("components": [{"class": "RectLayout", "anchor_min": [0, 0, 0], "anchor_max": [1, 1, 0], "size": [0, 0, 0]}])",
       {10, 10, 780, 580}},
      {"pinned to the top-left corner by its own top-left corner, moved right and down",
       R"("components": [{"class": "RectLayout", "anchor_min": [0, 0, 0], "anchor_max": [0, 0, 0], "pivot": [0, 0, 0],
          "size": [50, 40, 0], "offset": [10, 20, 0]}])",
       R"("components": [{"class": "RectLayout", "anchor_min": [0, 0, 0], "anchor_max": [1, 1, 0], "size": [0, 0, 0]}])",
       {10, 20, 50, 40}},
      {"pinned to the bottom-right corner of a smaller panel",
       R"("components": [{"class": "RectLayout", "anchor_min": [1, 1, 0], "anchor_max": [1, 1, 0], "pivot": [1, 1, 0],
          "size": [30, 30, 0]}])",
       R"("components": [{"class": "RectLayout", "size": [400, 200, 0]}])",
       {570, 370, 30, 30}},
      {"a full-width strip along the top",
       R"("components": [{"class": "RectLayout", "anchor_min": [0, 0, 0], "anchor_max": [1, 0, 0], "pivot": [0.5, 0, 0],
          "size": [0, 60, 0]}])",
       R"("components": [{"class": "RectLayout", "anchor_min": [0, 0, 0], "anchor_max": [1, 1, 0], "size": [0, 0, 0]}])",
       {0, 0, 800, 60}},
      {"no layout of its own fills its parent",
       R"("components": [{"class": "Image"}])",
       R"("components": [{"class": "RectLayout", "size": [400, 200, 0]}])",
       {200, 200, 400, 200}},
      {"a panel at half scale shrinks itself and its children about its pivot",
       R"("components": [{"class": "RectLayout", "size": [100, 100, 0], "offset": [100, 0, 0]}])",
       R"("scale": [0.5, 0.5, 1], "components": [{"class": "RectLayout", "size": [400, 200, 0]}])",
       {425, 275, 50, 50}},
      {"a widget at its own scale 2 grows about its pivot",
       R"("scale": [2, 2, 2], "components": [{"class": "RectLayout", "size": [100, 50, 0], "pivot": [0, 0, 0]}])",
       R"("components": [{"class": "RectLayout", "size": [400, 200, 0]}])",
       {400, 300, 200, 100}},
      {"scale 0 leaves nothing to see or click",
       R"("scale": [0, 0, 0], "components": [{"class": "RectLayout", "size": [100, 50, 0]}])",
       R"("components": [{"class": "RectLayout", "size": [400, 200, 0]}])",
       {400, 300, 0, 0}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    SceneFixture f;
    f.ui().screen().set_size(800, 600);
    f.load(scene_for(c));
    std::optional<Rect> r = screen_rect(f.at("Canvas/Panel/W"), f.ui().screen());
    // A missing rectangle ends the whole test here, since the lines below dereference the
    // optional.
    ASSERT_TRUE(r.has_value());
    EXPECT_FLOAT_EQ(r->x, c.expected.x);
    EXPECT_FLOAT_EQ(r->y, c.expected.y);
    EXPECT_FLOAT_EQ(r->width, c.expected.width);
    EXPECT_FLOAT_EQ(r->height, c.expected.height);
  }
}

// `match` blends the width ratio (0) with the height ratio (1). The last case tells how: 2560 x
// 360 has ratios 2 and 0.5, whose geometric mean is 1, while a plain average would give 1.25.
TEST(Layout, ACanvasWithADesignResolutionScalesItsPanelsToTheScreen) {
  struct Case {
    int w, h;
    float match;
    float scale;
  };
  // Designed for 1280 x 720.
  const std::vector<Case> cases = {
      {1280, 720, 0.5f, 1.0f}, {2560, 1440, 0.5f, 2.0f}, {640, 360, 0.0f, 0.5f},
      {1920, 720, 0.0f, 1.5f}, {1920, 720, 1.0f, 1.0f},  {2560, 360, 0.5f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " match " + std::to_string(c.match));
    SceneFixture f;
    f.ui().screen().set_size(c.w, c.h);
    f.load(R"({"objects": [{"name": "Canvas", "components": [{"class": "Canvas", "reference_size": [1280, 720, 0],
        "match": )" +
           std::to_string(c.match) + R"(}],
        "children": [{"name": "Button", "components": [{"class": "RectLayout", "anchor_min": [1, 1, 0],
          "anchor_max": [1, 1, 0], "pivot": [1, 1, 0], "size": [200, 100, 0], "offset": [-20, -20, 0]}, {"class": "Image"}]}]}]})");
    // The element list is read next, so a frame has to run first.
    f.step();
    const UiElement* e = f.ui().element_of(f.at("Canvas/Button"));
    ASSERT_NE(e, nullptr);
    // The button keeps its corner: the margin and the size scale together.
    EXPECT_NEAR(e->rect.width, 200 * c.scale, 1e-3);
    EXPECT_NEAR(e->rect.height, 100 * c.scale, 1e-3);
    // The offset is in design units and scales too: at 2560 x 1440 the scale is 2, so the right
    // edge is at 2560 - 40 = 2520.
    EXPECT_NEAR(e->rect.x + e->rect.width, c.w - 20 * c.scale, 1e-3);
    EXPECT_NEAR(e->rect.y + e->rect.height, c.h - 20 * c.scale, 1e-3);
    // The rectangle worked out on request must equal the one stored for drawing exactly, with no
    // tolerance; an empty optional fails as well.
    EXPECT_EQ(screen_rect(f.at("Canvas/Button"), f.ui().screen()), e->rect);
  }
}

// The scene mixes what must be drawn with what must not: a disabled text, an inactive object, a
// disabled canvas and an image outside any canvas.
TEST(Layout, TheDrawingListHoldsWhatDrawingNeeds) {
  SceneFixture f;
  f.ui().screen().set_size(800, 600);
  // Top is written before Bottom although it has the higher sorting order, so file order alone
  // would give the wrong layers.
  f.load(R"({"objects": [
    {"name": "Top", "components": [{"class": "Canvas", "sorting_order": 5}],
     "children": [{"name": "Fade", "components": [{"class": "CanvasGroup", "alpha": 0.5}],
       "children": [{"name": "Title", "components": [{"class": "Text", "text": "Furrow", "colour": [1, 0, 0, 1]}]},
                    {"name": "Hidden", "components": [{"class": "Text", "text": "x", "enabled": false}]},
                    {"name": "Off", "active": false, "components": [{"class": "Image"}]}]}]},
    {"name": "Bottom", "components": [{"class": "Canvas", "sorting_order": 1}],
     "children": [{"name": "Back", "components": [{"class": "RawImage", "colour": "#000000"}]},
                  {"name": "Bar", "components": [{"class": "Slider", "max_value": 100, "value": 40}]}]},
    {"name": "Off", "components": [{"class": "Canvas", "enabled": false}],
     "children": [{"name": "Hidden", "components": [{"class": "Image"}]}]},
    {"name": "World", "components": [{"class": "Image"}]}]})");
  f.step();
  const auto& layers = f.ui().layers();
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(&layers[0].canvas->object(), &f.at("Bottom"));  // lower sorting order draws first
  EXPECT_EQ(&layers[1].canvas->object(), &f.at("Top"));
  std::vector<std::string> drawn;
  // A layer is a half-open range, begin to end, of indices into the shared element list.
  for (const UiLayer& l : layers)
    for (std::size_t i = l.begin; i < l.end; ++i) drawn.push_back(f.ui().elements()[i].object->path());
  // Fade is absent because a canvas group alone draws nothing; it only affects its children.
  EXPECT_EQ(drawn, (std::vector<std::string>{"Bottom/Back", "Bottom/Bar", "Top/Fade/Title"}));
  const UiElement* title = f.ui().element_of(f.at("Top/Fade/Title"));
  ASSERT_NE(title, nullptr);
  ASSERT_NE(title->text, nullptr);
  EXPECT_EQ(title->text->text, "Furrow");
  // The 0.5 comes from the group on the parent; the text's own colour has alpha 1.
  EXPECT_FLOAT_EQ(title->alpha, 0.5f);
  // Neither Title nor Fade has a RectLayout, so both fill their parent, up to the whole screen.
  EXPECT_EQ(title->rect, (Rect{0, 0, 800, 600}));
  const UiElement* back = f.ui().element_of(f.at("Bottom/Back"));
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->image, nullptr);
  // A colour written with six hex digits is opaque.
  EXPECT_EQ(back->image->colour, (Colour{0, 0, 0, 1}));
  ASSERT_NE(f.ui().element_of(f.at("Bottom/Bar"))->slider, nullptr);
  EXPECT_FLOAT_EQ(f.ui().element_of(f.at("Bottom/Bar"))->slider->value, 40);
}

}  // namespace
}  // namespace furrow
