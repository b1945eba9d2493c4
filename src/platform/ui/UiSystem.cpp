/*
 * Lays the scene's canvases out into a flat list of widgets and finds what a click reaches in it.
 * A rebuild walks down from the roots that hold a canvas, handing each parent's frame (rectangle,
 * scale, fade, raycasts) to its children, and appends elements in drawing order while each layer
 * records its index range. Hit tests rebuild first and then read the same list backwards, so
 * clicks agree with what is drawn. screen_rect repeats the frame arithmetic for a single object
 * and leaves the list alone.
 */
#include "platform/ui/UiSystem.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Widgets.h"

namespace furrow {

// ---- screen ----

void Screen::set_size(int width, int height) {
  width_ = width < 1 ? 1 : width;
  height_ = height < 1 ? 1 : height;
}

bool Screen::save_screenshot(const std::string& path, int scale) {
  // Calling an empty std::function throws, so the headless case has to return before the call
  // below.
  if (!capture_) {
    log_warning("SCREEN", "no screen to capture: '" + path + "' not saved");
    return false;
  }
  if (!capture_(path, scale)) {
    log_error("SCREEN", "could not save the screenshot '" + path + "'");
    return false;
  }
  return true;
}

// ---- layout ----

namespace {

LayoutFrame canvas_frame(const Canvas& canvas, const Screen& screen) {
  auto w = static_cast<float>(screen.width());
  auto h = static_cast<float>(screen.height());
  float s = canvas.scale_factor(w, h);
  return {Rect{0, 0, w, h}, s, s};
}

// Lays out `obj` inside its parent's frame (see RectLayout).
LayoutFrame child_frame(const LayoutFrame& parent, const SceneObject& obj) {
  // These fallbacks differ from RectLayout's own defaults: anchors from 0 to 1 with no added size
  // cover the parent, while a fresh RectLayout is a centred 100 x 100.
  Vec3 anchor_min{0, 0, 0}, anchor_max{1, 1, 1}, size{0, 0, 0}, offset{0, 0, 0}, pivot{0.5f, 0.5f, 0};
  if (const RectLayout* l = obj.get_component<RectLayout>()) {
    anchor_min = l->anchor_min;
    anchor_max = l->anchor_max;
    size = l->size;
    offset = l->offset;
    pivot = l->pivot;
  }
  const Rect& p = parent.rect;
  float x0 = p.x + anchor_min.x * p.width, x1 = p.x + anchor_max.x * p.width;
  float y0 = p.y + anchor_min.y * p.height, y1 = p.y + anchor_max.y * p.height;
  Vec3 scale = obj.transform().local_scale();
  // Size and offset are in the parent's units; the object's own scale stretches the rectangle but
  // not the offset, so the pivot stays put. In a parent at x 0, 800 wide, at scale 2, with anchors
  // and pivot at 0.5, size 100 and offset 10 give w = 200, px = 420 and a left edge at 320.
  float w = ((x1 - x0) + size.x * parent.scale_x) * scale.x;
  float h = ((y1 - y0) + size.y * parent.scale_y) * scale.y;
  float px = x0 + (x1 - x0) * pivot.x + offset.x * parent.scale_x;
  float py = y0 + (y1 - y0) * pivot.y + offset.y * parent.scale_y;
  // Copying the parent first carries its alpha and raycasts down; only the rectangle and scales
  // are replaced.
  LayoutFrame f = parent;
  f.rect = {px - pivot.x * w, py - pivot.y * h, w, h};
  // A negative scale mirrors the rectangle; keep it a proper one.
  if (f.rect.width < 0) {
    // The edge moves before the sign flips: x 100 with width -40 becomes x 60 with width 40.
    // Rect::contains matches nothing when a side is negative.
    f.rect.x += f.rect.width;
    f.rect.width = -f.rect.width;
  }
  if (f.rect.height < 0) {
    f.rect.y += f.rect.height;
    f.rect.height = -f.rect.height;
  }
  f.scale_x = parent.scale_x * scale.x;
  f.scale_y = parent.scale_y * scale.y;
  return f;
}

// Groups combine downwards: 0.5 inside 0.5 gives 0.25, and raycasts are only ever switched off, so
// an inner group cannot bring back clicks an outer one lets through.
void apply_group(const SceneObject& obj, LayoutFrame& f) {
  const CanvasGroup* g = obj.get_component<CanvasGroup>();
  if (!g || !g->enabled()) return;
  f.alpha *= g->alpha;
  if (!g->blocks_raycasts || g->alpha <= 0) f.raycasts = false;
}

template <class T>
T* enabled_component(const SceneObject& obj) {
  T* c = obj.get_component<T>();
  return c && c->enabled() ? c : nullptr;
}

}  // namespace

void UiSystem::attach(World& world) {
  world.add_system(this);
  world.set_service<UiSystem>(this);
  world.set_service<Screen>(&screen_);
}

// The cached roots are raw pointers into the old scene, so they go too, and the reset version
// makes the next rebuild collect them afresh.
void UiSystem::scene_unloading(World&) {
  elements_.clear();
  layers_.clear();
  canvas_roots_.clear();
  roots_version_ = ~std::uint64_t{0};
}

void UiSystem::rebuild(World& world) {
  elements_.clear();
  layers_.clear();
  pending_.clear();
  if (roots_version_ != world.structure_version()) {
    canvas_roots_.clear();
    for (SceneObject* root : world.roots())
      if (root->get_component_in_children<Canvas>(true)) canvas_roots_.push_back(root);
    roots_version_ = world.structure_version();
  }
  LayoutFrame none;
  for (SceneObject* root : canvas_roots_)
    if (root->awake()) visit(*root, none, false);
  // A canvas nested in a pending one is appended while this loop runs, so the size is read again
  // each time and the entry is copied in case the vector reallocates.
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    Pending p = pending_[i];  // add_layer may add more
    add_layer(*p.canvas, *p.object, p.frame);
  }
  // Insertion sort: stable, in place, and there are only a few layers.
  for (std::size_t i = 1; i < layers_.size(); ++i) {
    // Only layers move; their index ranges still point at the right elements. Orders 0, 5, 0
    // become 0, 0, 5, and the strict comparison keeps ties in the order they were added.
    UiLayer l = layers_[i];
    int order = l.canvas->sorting_order;
    std::size_t j = i;
    for (; j > 0 && layers_[j - 1].canvas->sorting_order > order; --j) layers_[j] = layers_[j - 1];
    layers_[j] = l;
  }
}

void UiSystem::visit(SceneObject& obj, const LayoutFrame& parent, bool in_canvas) {
  if (!obj.active_in_hierarchy() || obj.destroy_pending()) return;
  Canvas* canvas = obj.get_component<Canvas>();
  if (canvas && !canvas->enabled()) return;  // a disabled canvas hides all below it
  if (!in_canvas && !canvas) {
    for (SceneObject* c : obj.transform().children()) visit(*c, parent, false);
    return;
  }
  LayoutFrame f = in_canvas ? child_frame(parent, obj) : canvas_frame(*canvas, screen_);
  if (canvas) {
    if (in_canvas) {
      // Laying it out now would put its elements in the middle of the outer layer's range, which
      // must stay contiguous. Its own canvas group is applied later, in add_layer.
      pending_.push_back({canvas, &obj, f});  // drawn as a layer of its own, after this one
    } else {
      add_layer(*canvas, obj, f);
    }
    return;
  }
  apply_group(obj, f);
  add_element(obj, f);
  for (SceneObject* c : obj.transform().children()) visit(*c, f, true);
}

void UiSystem::add_element(SceneObject& obj, const LayoutFrame& f) {
  Image* image = enabled_component<Image>(obj);
  Text* text = enabled_component<Text>(obj);
  Slider* slider = enabled_component<Slider>(obj);
  // Kept even when disabled, unlike the others, so that hit_test can recognise a locked button and
  // let the click through.
  Button* button = obj.get_component<Button>();
  if (image || text || slider || button)
    elements_.push_back({&obj, current_, f.rect, f.alpha, f.raycasts, image, text, slider, button, f.scale_y});
}

// The range opens before the canvas object's own widgets and closes after its whole subtree.
// current_ names the canvas that add_element stamps on each element meanwhile.
void UiSystem::add_layer(Canvas& canvas, SceneObject& obj, const LayoutFrame& frame) {
  Canvas* outer = current_;
  current_ = &canvas;
  UiLayer layer{&canvas, elements_.size(), 0};
  LayoutFrame f = frame;
  apply_group(obj, f);
  add_element(obj, f);
  for (SceneObject* c : obj.transform().children()) visit(*c, f, true);
  layer.end = elements_.size();
  layers_.push_back(layer);
  current_ = outer;
}

// The pointer leads into elements_, so it must not be kept across a rebuild.
const UiElement* UiSystem::element_of(const SceneObject& obj) const {
  for (const UiElement& e : elements_)
    if (e.object.points_to(&obj)) return &e;
  return nullptr;
}

ClickResult UiSystem::hit_test(World& world, float x, float y) {
  rebuild(world);
  ClickResult r;
  for (std::size_t li = layers_.size(); li-- > 0;) {
    const UiLayer& layer = layers_[li];
    for (std::size_t ei = layer.end; ei-- > layer.begin;) {
      const UiElement& e = elements_[ei];
      SceneObject* obj = e.object.get();
      if (!obj || !e.raycasts || !e.rect.contains(x, y)) continue;
      if (e.button && !e.button->enabled()) continue;
      // Asks whether the components exist, not whether they are enabled: a button whose image is
      // disabled is not bare and does not catch the click.
      bool bare_button = e.button && !obj->get_component<Image>() && !obj->get_component<Text>();
      bool target = (e.image && e.image->raycast_target) || (e.text && e.text->raycast_target) || bare_button;
      if (!target) continue;
      r.hit = obj;
      for (SceneObject* o = obj; o; o = o->parent()) {
        if (Button* b = enabled_component<Button>(*o)) {
          r.button = b;
          break;
        }
        // Tested after the button lookup, so a button on the canvas object itself still counts.
        if (o == e.canvas.object()) break;
      }
      return r;
    }
  }
  return r;
}

ClickResult UiSystem::click(World& world, float x, float y) {
  ClickResult r = hit_test(world, x, y);
  if (r.button) r.pressed = r.button->press();
  return r;
}

std::optional<Rect> screen_rect(const SceneObject& obj, const Screen& screen) {
  if (!obj.active_in_hierarchy()) return std::nullopt;
  // The outermost canvas above the object lays out the whole chain below it.
  const SceneObject* root_canvas = nullptr;
  for (const SceneObject* o = &obj; o; o = o->parent())
    if (const Canvas* c = o->get_component<Canvas>()) {
      if (!c->enabled()) return std::nullopt;
      // Overwritten at each canvas on the way up, so the outermost one remains.
      root_canvas = o;
    }
  if (!root_canvas) return std::nullopt;
  const SceneObject* chain[64];
  std::size_t n = 0;
  for (const SceneObject* o = &obj; o != root_canvas; o = o->parent()) {
    if (n == std::size(chain)) {
      log_error("UI", "'" + obj.path() + "' lies too deep below its canvas to lay out");
      return std::nullopt;
    }
    // Filled from the object upwards and read back from the end, so parents are laid out before
    // children. The canvas itself is left out; asking for its own rectangle gives the whole
    // screen.
    chain[n++] = o;
  }
  LayoutFrame f = canvas_frame(*root_canvas->get_component<Canvas>(), screen);
  while (n > 0) f = child_frame(f, *chain[--n]);
  return f.rect;
}

}  // namespace furrow
