#include <gtest/gtest.h>

#include <functional>

#include "SceneFixture.h"
#include "platform/core/Reflect.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"

namespace furrow {

// Records which button handlers ran.
class ClickLog : public Behaviour {
  FURROW_BEHAVIOUR(ClickLog)

 public:
  std::vector<int> clicks;
  void Hit(int which) { clicks.push_back(which); }
};
void ClickLog::reflect(Reflector<ClickLog>& r) { r.operation("Hit", &ClickLog::Hit); }
FURROW_IMPLEMENT(ClickLog)

namespace {

using testing::SceneFixture;

std::string button(const std::string& name, int which, const std::string& extra = "",
                   const std::string& children = "[]", const std::string& object_extra = "") {
  return R"({"name": ")" + name + R"(" )" + object_extra + R"(, "components": [
      {"class": "RectLayout", "size": [200, 100, 0]}, {"class": "Image"},
      {"class": "Button", "on_click": [{"target": "Log", "operation": "Hit", "int": )" +
         std::to_string(which) + "}]" + extra + "}], \"children\": " + children + "}";
}

class HitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    types().add(ClickLog::static_type());
    f.ui().screen().set_size(800, 600);
  }
  std::vector<int>& clicks() { return f.get<ClickLog>("Log").clicks; }
  SceneFixture f;
};

TEST_F(HitTest, TheHighestSortingOrderWinsThenTheLaterSibling) {
  // The top canvas comes first in the scene but sorts higher; inside each, the later sibling draws on top.
  f.load(R"({"objects": [{"name": "Log", "components": [{"class": "ClickLog"}]},
    {"name": "High", "components": [{"class": "Canvas", "sorting_order": 2}], "children": [)" +
         button("A", 1) + "," + button("B", 2) + R"(]},
    {"name": "Low", "components": [{"class": "Canvas", "sorting_order": 1}], "children": [)" +
         button("C", 3) + R"(]}]})");
  ClickResult r = f.click(400, 300);
  EXPECT_EQ(r.hit, &f.at("High/B"));
  EXPECT_TRUE(r.pressed);
  EXPECT_EQ(clicks(), std::vector<int>{2});
  // Outside every button nothing is reached.
  r = f.click(10, 10);
  EXPECT_EQ(r.hit, nullptr);
  EXPECT_EQ(r.button, nullptr);
  EXPECT_EQ(clicks(), std::vector<int>{2});
  // Raise the low canvas above: its button now takes the click.
  f.get<Canvas>("Low").sorting_order = 3;
  f.click(400, 300);
  EXPECT_EQ(clicks(), (std::vector<int>{2, 3}));
}

TEST_F(HitTest, WhatLetsAClickThroughToTheButtonBelow) {
  struct Case {
    const char* what;
    std::function<void(SceneFixture&)> change;  // applied to the top button "Canvas/Top"
    int reached;                                // which handler runs: 1 the top button, 2 the one below, 0 none
  };
  const std::vector<Case> cases = {
      {"nothing changed: the top button", [](SceneFixture&) {}, 1},
      {"an inactive top button", [](SceneFixture& s) { s.at("Canvas/Top").set_active(false); }, 2},
      {"a disabled top button", [](SceneFixture& s) { s.get<Button>("Canvas/Top").set_enabled(false); }, 2},
      {"an image that is no raycast target", [](SceneFixture& s) { s.get<Image>("Canvas/Top").raycast_target = false; },
       2},
      {"a disabled image on a button that has one",
       [](SceneFixture& s) { s.get<Image>("Canvas/Top").set_enabled(false); }, 2},
      {"a canvas group at alpha 0 above it",
       [](SceneFixture& s) { s.at("Canvas/Top").add_component<CanvasGroup>().alpha = 0; }, 2},
      {"a canvas group that does not block raycasts",
       [](SceneFixture& s) { s.at("Canvas/Top").add_component<CanvasGroup>().blocks_raycasts = false; }, 2},
      {"a disabled canvas group at alpha 0 counts for nothing",
       [](SceneFixture& s) {
         auto& g = s.at("Canvas/Top").add_component<CanvasGroup>();
         g.alpha = 0;
         g.set_enabled(false);
       },
       1},
      {"a zoomed-out dialog at scale 0",
       [](SceneFixture& s) {
         s.at("Canvas/Top").transform().set_local_scale({0, 0, 0});
       },
       2},
      {"a non-interactable top button swallows the click",
       [](SceneFixture& s) { s.get<Button>("Canvas/Top").interactable = false; }, 0},
      {"a disabled canvas lets everything through", [](SceneFixture& s) { s.get<Canvas>("Canvas").set_enabled(false); },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneFixture s;
    s.ui().screen().set_size(800, 600);
    s.load(R"({"objects": [{"name": "Log", "components": [{"class": "ClickLog"}]},
      {"name": "Canvas", "components": [{"class": "Canvas"}], "children": [)" +
           button("Below", 2) + "," + button("Top", 1) + "]}]}");
    c.change(s);
    ClickResult r = s.click(400, 300);
    std::vector<int> expected;
    if (c.reached) expected.push_back(c.reached);
    EXPECT_EQ(s.get<ClickLog>("Log").clicks, expected);
    if (c.reached == 0 && s.get<Canvas>("Canvas").enabled()) {
      EXPECT_EQ(r.button, &s.get<Button>("Canvas/Top"));  // reached, but it did not react
      EXPECT_FALSE(r.pressed);
    }
  }
}

TEST_F(HitTest, ALabelOrIconPassesTheClickToItsButtonButALockedButtonStaysDead) {
  const std::string label =
      R"([{"name": "Label", "components": [{"class": "Text", "text": "Play", "raycast_target": true}]},
      {"name": "Lock", "active": false, "components": [{"class": "RectLayout", "size": [40, 40, 0]}, {"class": "Image"}]}])";
  f.load(R"({"objects": [{"name": "Log", "components": [{"class": "ClickLog"}]},
    {"name": "Canvas", "components": [{"class": "Canvas"}], "children": [
      {"name": "Back", "components": [{"class": "Image"}]}, )" +
         button("Level", 7, "", label) + "]}]}");
  ClickResult r = f.click(400, 300);  // on the label, which covers the whole button
  EXPECT_EQ(r.hit, &f.at("Canvas/Level/Label"));
  EXPECT_EQ(r.button, &f.get<Button>("Canvas/Level"));
  EXPECT_EQ(clicks(), std::vector<int>{7});

  // Locked: the icon shows and the button is disabled.
  f.at("Canvas/Level/Lock").set_active(true);
  f.get<Button>("Canvas/Level").set_enabled(false);
  r = f.click(400, 300);  // on the icon: it catches the click, and no button above it answers
  EXPECT_EQ(r.hit, &f.at("Canvas/Level/Lock"));
  EXPECT_EQ(r.button, nullptr);
  r = f.click(320, 260);  // on the label: the same, through the label
  EXPECT_EQ(r.button, nullptr);
  EXPECT_EQ(clicks(), std::vector<int>{7});
  EXPECT_FALSE(f.press("Canvas/Level"));
}

TEST_F(HitTest, AButtonWithNoPictureIsClickedByItsRectangle) {
  f.load(R"({"objects": [{"name": "Log", "components": [{"class": "ClickLog"}]},
    {"name": "Canvas", "components": [{"class": "Canvas"}], "children": [
      {"name": "Bare", "components": [{"class": "RectLayout", "size": [100, 100, 0]},
        {"class": "Button", "on_click": [{"target": "Log", "operation": "Hit", "int": 4}]}]}]}]})");
  EXPECT_TRUE(f.click(400, 300).pressed);
  EXPECT_FALSE(f.click(460, 300).pressed);  // just outside its right edge
  EXPECT_EQ(clicks(), std::vector<int>{4});
}

TEST_F(HitTest, ANestedCanvasDrawsAsItsOwnLayer) {
  // The popup lies inside the menu's canvas but sorts above the other canvas.
  f.load(R"({"objects": [{"name": "Log", "components": [{"class": "ClickLog"}]},
    {"name": "Menu", "components": [{"class": "Canvas", "sorting_order": 0}], "children": [
      {"name": "Popup", "components": [{"class": "Canvas", "sorting_order": 10}], "children": [)" +
         button("Close", 1) + R"(]}]},
    {"name": "Hud", "components": [{"class": "Canvas", "sorting_order": 5}], "children": [)" +
         button("Pause", 2) + "]}]}");
  f.click(400, 300);
  EXPECT_EQ(clicks(), std::vector<int>{1});
  f.get<Canvas>("Menu/Popup").sorting_order = 1;
  f.click(400, 300);
  EXPECT_EQ(clicks(), (std::vector<int>{1, 2}));
}

TEST_F(HitTest, CanvasesMadeOrMovedDuringPlayAreReachedAtOnce) {
  // The GUI pass remembers which scene roots hold canvases; that must follow the scene as it changes.
  f.load(R"({"objects": [{"name": "Log", "components": [{"class": "ClickLog"}]},
    {"name": "Shelf", "children": [{"name": "Hidden", "components": [{"class": "Canvas"}], "children": [)" +
         button("Moved", 1) + R"(]}]}]})");
  EXPECT_EQ(f.ui().hit_test(f.world(), 400, 300).button, &f.get<Button>("Shelf/Hidden/Moved"));
  // A canvas that arrives later, under a root of its own, draws above (a higher order).
  f.load(R"({"objects": [{"name": "Late", "components": [{"class": "Canvas", "sorting_order": 4}], "children": [)" +
         button("New", 2) + "]}]}");
  f.click(400, 300);
  EXPECT_EQ(clicks(), std::vector<int>{2});
  // Taking the canvas out from under its root (a root of its own now) keeps it reachable.
  f.get<Canvas>("Late").set_enabled(false);
  f.at("Shelf/Hidden").transform().set_parent(nullptr);
  f.click(400, 300);
  EXPECT_EQ(clicks(), (std::vector<int>{2, 1}));
  // A canvas component added to a plain object makes that root a layer too.
  f.load(R"({"objects": [{"name": "Bare", "children": [)" + button("Added", 3) + "]}]}");
  f.at("Bare").add_component<Canvas>().sorting_order = 9;
  f.click(400, 300);
  EXPECT_EQ(clicks(), (std::vector<int>{2, 1, 3}));
}

}  // namespace
}  // namespace furrow
