/*
 * Names the widgets' data members for the reflector and works out a canvas's scale. Each class
 * pairs its reflect() with a FURROW_IMPLEMENT line, and members left out of the list, such as
 * Image's decoded picture, are not registered there.
 */
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Reflect.h"
#include "platform/render/RenderCodecs.h"

namespace furrow {

void Canvas::reflect(Reflector<Canvas>& r) {
  r.field("sorting_order", &Canvas::sorting_order)
      .field("reference_size", &Canvas::reference_size)
      .field("match", &Canvas::match)
      .field("click_sound", &Canvas::click_sound);
}
FURROW_IMPLEMENT(Canvas)

float Canvas::scale_factor(float screen_width, float screen_height) const {
  // A zero reference side would divide by zero and a zero screen side has no finite logarithm, so
  // these cases fall back to one pixel per unit.
  if (reference_size.x <= 0 || reference_size.y <= 0 || screen_width <= 0 || screen_height <= 0) return 1.0f;
  float m = std::clamp(match, 0.0f, 1.0f);
  // Weighed in log space, so that a screen twice as wide and half as high keeps the scale at match 0.5.
  float log_w = std::log(screen_width / reference_size.x);
  float log_h = std::log(screen_height / reference_size.y);
  // For a reference of 800 x 600 on a 1600 x 600 screen the width ratio is 2 and the height ratio
  // 1: match 0 gives 2, match 1 gives 1, and 0.5 gives about 1.41.
  return std::exp((1.0f - m) * log_w + m * log_h);
}

void CanvasGroup::reflect(Reflector<CanvasGroup>& r) {
  r.field("alpha", &CanvasGroup::alpha).field("blocks_raycasts", &CanvasGroup::blocks_raycasts);
}
FURROW_IMPLEMENT(CanvasGroup)

void RectLayout::reflect(Reflector<RectLayout>& r) {
  r.field("anchor_min", &RectLayout::anchor_min)
      .field("anchor_max", &RectLayout::anchor_max)
      .field("size", &RectLayout::size)
      .field("offset", &RectLayout::offset)
      .field("pivot", &RectLayout::pivot);
}
FURROW_IMPLEMENT(RectLayout)

void Text::reflect(Reflector<Text>& r) {
  r.field("text", &Text::text)
      .field("font_size", &Text::font_size)
      .field("colour", &Text::colour)
      .field("align", &Text::align)
      .field("raycast_target", &Text::raycast_target);
}
FURROW_IMPLEMENT(Text)

void Image::reflect(Reflector<Image>& r) {
  r.field("colour", &Image::colour)
      .field("picture_file", &Image::picture_file)
      .field("raycast_target", &Image::raycast_target);
}
FURROW_IMPLEMENT(Image)

void RawImage::reflect(Reflector<RawImage>& r) {
  // These members are inherited from Image but listed separately, so a field added to Image's list
  // does not appear in this one by itself.
  r.field("colour", &RawImage::colour)
      .field("picture_file", &RawImage::picture_file)
      .field("raycast_target", &RawImage::raycast_target);
}
FURROW_IMPLEMENT(RawImage)

void Slider::reflect(Reflector<Slider>& r) {
  r.field("min_value", &Slider::min_value).field("max_value", &Slider::max_value).field("value", &Slider::value);
}
FURROW_IMPLEMENT(Slider)

}  // namespace furrow
