/*
 * Works out where the minimap and the ads sit on the screen, draws the ads and takes clicks on a
 * full-screen one. overlay_boxes() turns the state of the world into a list of boxes, and
 * draw_ads() paints the banner and full-screen boxes of that list. The minimap goes another way:
 * the underlay callback asks minimap_box() itself and hands the square to a MinimapRenderer.
 * install_overlays() hooks these paths into the window.
 */
#include "platform/gl/Overlays.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "platform/adclients/AdClients.h"
#include "platform/adclients/AdMobClient.h"
#include "platform/adclients/StartAppClient.h"
#include "platform/core/World.h"
#include "platform/gl/GameWindow.h"
#include "platform/gl/MinimapRenderer.h"
#include "platform/minimap/Minimap.h"

namespace furrow {

namespace {

// Drawing and clicking both take the close control from here, so that what shows is what reacts.
// At a width of 1280 it spans x 1208 to 1264 and y 16 to 72.
Rect close_box(int width) {
  float s = 56;
  return {static_cast<float>(width) - s - 16, 16, s, s};
}

// A banner's screen box from its size (density-independent pixels) and anchor.
Rect banner_box(AdSize size, int position, int width, int height) {
  // A smart size takes the full width and a height of 50; so does a width or height that is not
  // positive, each for itself.
  float w = size.smart || size.width <= 0 ? static_cast<float>(width) : static_cast<float>(size.width);
  float h = size.smart || size.height <= 0 ? 50.0f : static_cast<float>(size.height);
  float sw = static_cast<float>(width), sh = static_cast<float>(height);
  // Position 1 and unknown numbers fall to the default, bottom centre: 320 x 50 on a 1280 x 720
  // screen lands at (480, 670).
  switch (position) {
    case 0: return {(sw - w) / 2, 0, w, h};
    case 2: return {0, 0, w, h};
    case 3: return {sw - w, 0, w, h};
    case 4: return {0, sh - h, w, h};
    case 5: return {sw - w, sh - h, w, h};
    case 6: return {(sw - w) / 2, (sh - h) / 2, w, h};
    default: return {(sw - w) / 2, sh - h, w, h};
  }
}

void strip(UiRenderer& ui, Rect b, const std::string& label) {
  ui.rect(b.x, b.y, b.width, b.height, {0.1f, 0.1f, 0.12f, 0.92f});
  ui.rect(b.x, b.y, b.width, 2, {0.9f, 0.75f, 0.2f, 1});
  ui.text(label, b.x, b.y, b.width, b.height, std::min(24.0f, b.height * 0.5f), 1, {1, 1, 1, 1});
}

// The square of the minimap `map` with its rim (the map is the disc inside it), when it shows with a player.
std::optional<Rect> minimap_box(const MinimapController* map, int width) {
  if (!map || !map->active_and_enabled() || !map->player.get()) return std::nullopt;
  // The map takes 22% of the width up to 220 pixels, a limit it reaches at a width of 1000.
  float size = std::min(220.0f, static_cast<float>(width) * 0.22f);
  // The 3 pixels on each side match kRim in the minimap's renderer, so the disc inside the rim is
  // again `size` across.
  return Rect{static_cast<float>(width) - size - 16 - 3, 96 - 3, size + 6, size + 6};
}

}  // namespace

void overlay_boxes(World& world, int width, int height, std::vector<OverlayBox>& boxes) {
  boxes.clear();
  if (std::optional<Rect> map = minimap_box(world.find_component<MinimapController>(), width))
    boxes.push_back({OverlayBox::Kind::Minimap, *map, false, "minimap"});
  AdClients* ads = world.service<AdClients>();
  if (!ads) return;
  for (const auto& v : ads->admob().views())
    if (v->visible())
      boxes.push_back({OverlayBox::Kind::Banner, banner_box(v->size(), v->position(), width, height), true,
                       v->kind() == AdView::Kind::Banner ? "AdMob banner" : "AdMob native ad"});
  for (auto pos : {StartAppBannerPosition::Bottom, StartAppBannerPosition::Top})
    if (ads->startapp().has_banner(pos))
      boxes.push_back({OverlayBox::Kind::Banner,
                       banner_box({0, 0, true}, pos == StartAppBannerPosition::Top ? 0 : 1, width, height), true,
                       "StartApp banner"});
  // One box stands for the whole stack of overlays; draw_ads() shows the newest.
  if (!ads->overlays().empty())
    boxes.push_back({OverlayBox::Kind::FullScreenAd, Rect{0, 0, static_cast<float>(width), static_cast<float>(height)},
                     true, "full-screen ad"});
}

std::vector<OverlayBox> overlay_boxes(World& world, int width, int height) {
  std::vector<OverlayBox> boxes;
  overlay_boxes(world, width, height, boxes);
  return boxes;
}

void draw_ads(World& world, UiRenderer& ui, int width, int height) {
  // NOTE: drawn on the main thread only; the list keeps its room from frame to frame.
  static std::vector<OverlayBox> boxes;
  overlay_boxes(world, width, height, boxes);
  for (const OverlayBox& box : boxes) {
    if (box.kind == OverlayBox::Kind::Banner) strip(ui, box.rect, box.label);
    if (box.kind != OverlayBox::Kind::FullScreenAd) continue;
    // back() has an element here: this box was listed a moment ago because the same list was not
    // empty.
    const AdOverlay& o = world.service<AdClients>()->overlays().back();
    float sw = static_cast<float>(width), sh = static_cast<float>(height);
    ui.rect(0, 0, sw, sh, {0.08f, 0.08f, 0.1f, 0.94f});
    ui.text(o.network, 0, sh * 0.35f, sw, 80, 64, 1, {1, 1, 1, 1});
    ui.text(o.kind, 0, sh * 0.35f + 90, sw, 50, 32, 1, {0.8f, 0.8f, 0.8f, 1});
    Rect c = close_box(width);
    ui.rect(c.x, c.y, c.width, c.height, {0.85f, 0.85f, 0.85f, 1});
    ui.text("X", c.x, c.y, c.width, c.height, 36, 1, {0.1f, 0.1f, 0.1f, 1});
  }
}

bool click_ads(World& world, float x, float y, int width, int /*height*/) {
  AdClients* ads = world.service<AdClients>();
  if (!ads || ads->overlays().empty()) return false;
  // The newest overlay takes the click, the same one that draw_ads() shows.
  std::uint64_t id = ads->overlays().back().id;
  if (close_box(width).contains(x, y)) ads->close_overlay(id);
  else ads->click_overlay(id);
  return true;
}

void install_overlays(GameWindow& window) {
  // The map keeps its plan on the graphics card for as long as the window draws it.
  auto map = std::make_shared<MinimapRenderer>();
  // The window is held by reference, so it must outlive this callback. The shared pointer lets the
  // callback be copied although a MinimapRenderer can't be.
  window.draw_underlay = [map, &window](World& world, UiRenderer& ui, int width, int height) {
    const MinimapController* controller = world.find_component<MinimapController>();
    std::optional<Rect> frame = minimap_box(controller, width);
    // A null controller gives no box either, so the dereference below is reached with a real one.
    if (!frame) return;
    const SceneRenderer& scene = window.scene();
    map->draw(world, *controller, ui, *frame, width, height, scene.ground, scene.ground_texture);
  };
  window.draw_overlay = draw_ads;
  window.on_click = [&window](World& w, float x, float y) {
    return click_ads(w, x, y, window.width(), window.height());
  };
}

}  // namespace furrow
