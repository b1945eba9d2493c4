// The user interface as the screen shows it: every widget's screen rectangle,
// its fade and what it shows, in drawing order, and which button a click or
// tap at a screen point reaches.
//
// Layers: every active, enabled canvas is a layer; layers draw by sorting order
// (equal orders in scene order), and inside a layer widgets draw depth first,
// a parent before its children, later siblings over earlier ones. Widgets
// outside any canvas are neither drawn nor clicked.
//
// Hit testing looks from the top down (topmost layer first, then the reverse
// of the drawing order). A widget catches the click when the point lies in its
// rectangle and it is a target: an enabled image or text with raycast_target,
// or an enabled button with no image or text of its own. These let the click
// through to what lies below: inactive objects, disabled widgets, an object
// whose button is disabled (a locked level button), images with raycast_target
// false, and everything below a canvas group at alpha 0 or one that does not
// block raycasts. The caught click goes to the nearest enabled button on the
// widget or above it inside its canvas (a label's or icon's button).
// NOTE: a button that is not interactable still takes the click, so nothing
// below it reacts, but it does not react itself; a target with no button above
// it swallows the click the same way.
//
// The GUI pass: on_gui hooks run once per frame (the frame loop's GUI stage),
// then this system rebuilds the drawing list; the game's only on_gui use asks
// for the splash ad, which tolerates any number of calls.
//
// NOTE: the drawing list holds handles, never raw pointers: a widget destroyed
// since the last rebuild reads as absent, and a scene switch empties the list
// before the old scene's objects go, so nothing drawn, hit-tested or
// photographed outlives its scene. Until the next GUI pass after a switch
// the list is empty; whoever needs it sooner rebuilds (hit tests, screenshots).
#pragma once

#include <optional>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/World.h"
#include "platform/ui/Screen.h"

namespace furrow {

class Button;
class Canvas;
class Image;
class Slider;
class Text;

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;  // top-left corner and size, screen pixels
  bool contains(float px, float py) const { return px >= x && py >= y && px < x + width && py < y + height; }
  bool operator==(const Rect&) const = default;
};

// One widget as laid out by the last rebuild. Its handles test false once the
// object is destroyed.
struct UiElement {
  ObjectRef object;
  Ref<Canvas> canvas;  // the layer it draws in
  Rect rect;
  float alpha = 1.0f;    // product of the enabled canvas groups on it and above it
  bool raycasts = true;  // false below a group at alpha 0 or one that lets raycasts through
  // The enabled widgets of the object (empty when absent or disabled).
  Ref<Image> image;
  Ref<Text> text;
  Ref<Slider> slider;
  Ref<Button> button;  // the object's button, enabled or not
  float scale = 1.0f;  // screen pixels per layout unit (font sizes are in layout units)
};

// A layer: its elements are elements()[begin, end).
struct UiLayer {
  Ref<Canvas> canvas;
  std::size_t begin = 0, end = 0;
};

// A laid-out rectangle with what the widgets below it inherit.
struct LayoutFrame {
  Rect rect;
  float scale_x = 1, scale_y = 1;  // screen pixels per layout unit here
  float alpha = 1;
  bool raycasts = true;
};

// What a click at a screen point reached.
struct ClickResult {
  SceneObject* hit = nullptr;  // the widget that caught it; nullptr: it reached no widget
  Button* button = nullptr;    // the button it went to, or nullptr
  bool pressed = false;        // that button reacted
};

class UiSystem final : public FrameSystem {
 public:
  // Installs itself in the world (frame system, and services UiSystem and Screen).
  void attach(World& world);

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }

  // Lays out every widget anew from the scene.
  void rebuild(World& world);
  // Layers bottom first, each with its elements in drawing order (as of the last rebuild).
  const std::vector<UiLayer>& layers() const { return layers_; }
  const std::vector<UiElement>& elements() const { return elements_; }
  // The element of an object as of the last rebuild, or nullptr.
  const UiElement* element_of(const SceneObject& obj) const;

  // Which widget and button a click at (x, y) reaches now (rebuilds first); presses nothing.
  ClickResult hit_test(World& world, float x, float y);
  // The same, then presses the button it reached.
  ClickResult click(World& world, float x, float y);

  void gui(World& world) override { rebuild(world); }
  // Empties the drawing list before the old scene's widgets are destroyed.
  void scene_unloading(World& world) override;

 private:
  struct Pending {
    Canvas* canvas;
    SceneObject* object;
    LayoutFrame frame;
  };
  void visit(SceneObject& obj, const LayoutFrame& parent, bool in_canvas);
  void add_layer(Canvas& canvas, SceneObject& obj, const LayoutFrame& frame);
  void add_element(SceneObject& obj, const LayoutFrame& frame);

  Screen screen_;
  std::vector<UiElement> elements_;
  std::vector<UiLayer> layers_;
  std::vector<Pending> pending_;  // nested canvases, laid out as layers of their own
  Canvas* current_ = nullptr;
  // The scene roots with a canvas somewhere below them, in scene order, as of
  // the world's structure version `roots_version_`: the rest of the scene is not walked.
  std::vector<SceneObject*> canvas_roots_;
  std::uint64_t roots_version_ = ~std::uint64_t{0};
};

// The screen rectangle of an object below an active, enabled canvas, laid out
// from the outermost canvas down for this screen; nullopt elsewhere.
std::optional<Rect> screen_rect(const SceneObject& obj, const Screen& screen);

}  // namespace furrow
