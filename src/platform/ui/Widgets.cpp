#include "platform/ui/Widgets.h"

#include "platform/core/Reflect.h"
#include "platform/render/RenderCodecs.h"

namespace furrow {

void Canvas::reflect(Reflector<Canvas>& r) { r.field("sorting_order", &Canvas::sorting_order); }
FURROW_IMPLEMENT(Canvas)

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
  r.field("text", &Text::text).field("font_size", &Text::font_size).field("colour", &Text::colour).field("align", &Text::align);
}
FURROW_IMPLEMENT(Text)

void Image::reflect(Reflector<Image>& r) {
  r.field("colour", &Image::colour).field("picture_file", &Image::picture_file).field("raycast_target", &Image::raycast_target);
}
FURROW_IMPLEMENT(Image)

void Slider::reflect(Reflector<Slider>& r) {
  r.field("min_value", &Slider::min_value).field("max_value", &Slider::max_value).field("value", &Slider::value);
}
FURROW_IMPLEMENT(Slider)

}  // namespace furrow
