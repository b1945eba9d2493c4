// The user-interface model: canvases, canvas groups, a rectangle layout, text,
// images showing a picture, and sliders. Buttons are in Button.h; layout, the
// drawing list and hit testing are in UiSystem.h. The windowed game draws this
// model; headless runs keep it for tests and scripted play.
//
// Screen space: pixels, origin at the top-left corner, y growing downwards.
// Anchors and pivots use the same orientation: (0, 0) is a rectangle's
// top-left corner, (1, 1) its bottom-right one.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/Audio.h"
#include "platform/core/Behaviour.h"
#include "platform/picture/Picture.h"
#include "platform/render/Renderers.h"

namespace furrow {

// A drawing layer for the widgets below it; higher sorting orders draw on top,
// equal ones in scene order. A disabled canvas hides its subtree and lets every
// click through. The outermost canvas fills the screen; a canvas inside another
// is laid out like any widget but draws as a layer of its own.
class Canvas : public Behaviour {
  FURROW_BEHAVIOUR(Canvas)

 public:
  int sorting_order = 0;
  // Design resolution of the panels below (0 x 0: one unit is one pixel). The
  // canvas scales its units so that this size fits the screen, weighing width
  // against height by `match` (0 width only, 1 height only).
  Vec3 reference_size{0, 0, 0};
  float match = 0.5f;
  // Heard whenever a button below this canvas is pressed (optional).
  Ref<AudioSource> click_sound;

  // Screen pixels per layout unit for a screen of this size.
  float scale_factor(float screen_width, float screen_height) const;
};

// Fades a subtree: its alpha multiplies every widget below it. A group at alpha
// 0, or one that does not block raycasts, lets clicks through its whole subtree.
class CanvasGroup : public Behaviour {
  FURROW_BEHAVIOUR(CanvasGroup)

 public:
  float alpha = 1.0f;
  bool blocks_raycasts = true;
};

// Where a widget sits inside its parent's rectangle: anchors (0..1 of the
// parent), a size and offset in layout units, and a pivot (0..1 of itself).
// The anchors span a part of the parent; `size` is added to that span; the
// pivot sits `offset` away from the anchors' point at the pivot's fraction.
// The object's local scale (x, y) then scales the rectangle about the pivot,
// and its children with it. An object under a canvas without a RectLayout
// fills its parent. Only x and y are used.
class RectLayout : public Behaviour {
  FURROW_BEHAVIOUR(RectLayout)

 public:
  Vec3 anchor_min{0.5f, 0.5f, 0};
  Vec3 anchor_max{0.5f, 0.5f, 0};
  Vec3 size{100, 100, 0};  // added to the anchored span
  Vec3 offset{0, 0, 0};    // of the pivot from the anchor point
  Vec3 pivot{0.5f, 0.5f, 0};
};

// A line of text in its rectangle. A disabled text widget is hidden and keeps its text.
class Text : public Behaviour {
  FURROW_BEHAVIOUR(Text)

 public:
  std::string text;
  float font_size = 24;
  Colour colour{1, 1, 1, 1};
  int align = 1;  // 0 left, 1 centre, 2 right
  // NOTE: labels let clicks through by default, so a label over a button never hides it.
  bool raycast_target = false;
  void set_text(std::string t) { text = std::move(t); }
};

// A coloured rectangle or a picture (raw images are images with a picture).
class Image : public Behaviour {
  FURROW_BEHAVIOUR(Image)

 public:
  Colour colour{1, 1, 1, 1};
  std::string picture_file;                // a picture in content/, loaded on demand
  std::shared_ptr<const Picture> picture;  // a decoded picture (downloads)
  bool raycast_target = true;              // false: clicks pass through
  void set_picture(std::shared_ptr<const Picture> p) { picture = std::move(p); }
};

// An image that shows a whole picture as it is (a downloaded promotion, an ad's
// picture); the same widget as Image, named for what scenes put in it.
class RawImage : public Image {
  FURROW_BEHAVIOUR(RawImage)
};

// A bar showing `value` between `min_value` and `max_value` (display only).
class Slider : public Behaviour {
  FURROW_BEHAVIOUR(Slider)

 public:
  float min_value = 0;
  float max_value = 1;
  float value = 0;
  void set_value(float v) { value = v < min_value ? min_value : (v > max_value ? max_value : v); }
};

}  // namespace furrow
