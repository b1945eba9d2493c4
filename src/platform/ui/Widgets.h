// The user-interface model: canvases, canvas groups, a rectangle layout, text,
// images showing a picture, and sliders. Buttons are in Button.h. The windowed
// game draws this model; headless runs keep it for tests and scripted play.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/render/Renderers.h"
#include "platform/ui/Picture.h"

namespace furrow {

// A drawing layer for the widgets below it; higher sorting orders draw on top.
class Canvas : public Behaviour {
  FURROW_BEHAVIOUR(Canvas)

 public:
  int sorting_order = 0;
};

// Fades a subtree: its alpha multiplies every widget below it.
class CanvasGroup : public Behaviour {
  FURROW_BEHAVIOUR(CanvasGroup)

 public:
  float alpha = 1.0f;
  bool blocks_raycasts = true;
};

// Where a widget sits inside its parent's rectangle: anchors (0..1 of the
// parent), a size and offset in pixels, and a pivot.
class RectLayout : public Behaviour {
  FURROW_BEHAVIOUR(RectLayout)

 public:
  Vec3 anchor_min{0.5f, 0.5f, 0};
  Vec3 anchor_max{0.5f, 0.5f, 0};
  Vec3 size{100, 100, 0};     // added to the anchored span
  Vec3 offset{0, 0, 0};       // of the pivot from the anchor point
  Vec3 pivot{0.5f, 0.5f, 0};
};

class Text : public Behaviour {
  FURROW_BEHAVIOUR(Text)

 public:
  std::string text;
  float font_size = 24;
  Colour colour{1, 1, 1, 1};
  int align = 1;  // 0 left, 1 centre, 2 right
  void set_text(std::string t) { text = std::move(t); }
};

// A coloured rectangle or a picture (raw images are images with a picture).
class Image : public Behaviour {
  FURROW_BEHAVIOUR(Image)

 public:
  Colour colour{1, 1, 1, 1};
  std::string picture_file;  // a picture in content/, loaded on demand
  std::shared_ptr<const Picture> picture;  // a decoded picture (downloads)
  bool raycast_target = true;  // false: clicks pass through
  void set_picture(std::shared_ptr<const Picture> p) { picture = std::move(p); }
};

class Slider : public Behaviour {
  FURROW_BEHAVIOUR(Slider)

 public:
  float min_value = 0;
  float max_value = 1;
  float value = 0;
  void set_value(float v) { value = v < min_value ? min_value : (v > max_value ? max_value : v); }
};

}  // namespace furrow
