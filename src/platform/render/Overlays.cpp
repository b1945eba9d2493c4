/*
 * Draws the flat layer over the game as rectangles and text handed to a UiRenderer, and routes
 * clicks to the full-screen ad. Nothing is kept between calls: the World's minimap components and
 * AdClients service are looked up afresh, and a missing one means nothing is drawn or clicked.
 * Drawing and clicking both use the last overlay in the list and the same close box, so the X on
 * screen and its click area cannot drift apart.
 */
#include "platform/render/Overlays.h"

#include <algorithm>

#include "platform/adclients/AdClients.h"
#include "platform/adclients/AdMobClient.h"
#include "platform/adclients/StartAppClient.h"
#include "platform/core/World.h"
#include "platform/minimap/Minimap.h"

namespace furrow {

namespace {

struct Box {
  float x, y, w, h;
  // The right and bottom edges count as outside, so two boxes that touch never both claim a point.
  bool contains(float px, float py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

Box close_box(int width) {
  float s = 56;
  return {static_cast<float>(width) - s - 16, 16, s, s};
}

// A banner's screen box from its size (density-independent pixels) and anchor.
Box banner_box(AdSize size, int position, int width, int height) {
  // A smart size spans the window at height 50, as does a width or height of 0 or less on its own
  // axis. In a 1280 by 720 window, a 320 by 50 banner at position 5 starts at x = 960, y = 670.
  // Position 1 and unlisted numbers fall to the default, bottom centre.
  float w = size.smart || size.width <= 0 ? static_cast<float>(width) : static_cast<float>(size.width);
  float h = size.smart || size.height <= 0 ? 50.0f : static_cast<float>(size.height);
  float W = static_cast<float>(width), H = static_cast<float>(height);
  switch (position) {
    case 0: return {(W - w) / 2, 0, w, h};
    case 2: return {0, 0, w, h};
    case 3: return {W - w, 0, w, h};
    case 4: return {0, H - h, w, h};
    case 5: return {W - w, H - h, w, h};
    case 6: return {(W - w) / 2, (H - h) / 2, w, h};
    default: return {(W - w) / 2, H - h, w, h};
  }
}

void strip(UiRenderer& ui, Box b, const std::string& label) {
  ui.rect(b.x, b.y, b.w, b.h, {0.1f, 0.1f, 0.12f, 0.92f});
  ui.rect(b.x, b.y, b.w, 2, {0.9f, 0.75f, 0.2f, 1});
  ui.text(label, b.x, b.y, b.w, b.h, std::min(24.0f, b.h * 0.5f), 1, {1, 1, 1, 1});
}

}  // namespace

void draw_minimap(World& world, UiRenderer& ui, int width, int /*height*/) {
  MinimapController* map = world.find_component<MinimapController>();
  if (!map || !map->active_and_enabled()) return;
  SceneObject* player = map->player.get();
  if (!player) return;
  float size = std::min(220.0f, static_cast<float>(width) * 0.22f);
  Box b{static_cast<float>(width) - size - 16, 96, size, size};
  ui.rect(b.x - 3, b.y - 3, b.w + 6, b.h + 6, {0.05f, 0.05f, 0.05f, 0.8f});
  ui.rect(b.x, b.y, b.w, b.h, {0.25f, 0.42f, 0.2f, 0.85f});
  Vec3 centre = player->transform().position();
  // The map's whole side spans `range` metres: side 220 and range 110 give 2 units per metre, so a
  // marker 20 m along x sits 40 right of centre. The floor of 1 prevents division by zero.
  float k = size / std::max(1.0f, map->range);
  for (MinimapMarker* m : world.find_components<MinimapMarker>()) {
    if (!m->active_and_enabled() || !m->marker_active) continue;
    Vec3 p = m->object().transform().position() - centre;
    // Screen y grows downwards, so z is subtracted to point up the map. The clamps below hold
    // distant markers at the rim instead of dropping them.
    float mx = b.x + b.w / 2 + p.x * k, my = b.y + b.h / 2 - p.z * k;
    mx = std::clamp(mx, b.x + 4, b.x + b.w - 4);
    my = std::clamp(my, b.y + 4, b.y + b.h - 4);
    ui.rect(mx - 5, my - 5, 10, 10, m->colour);
  }
  ui.rect(b.x + b.w / 2 - 4, b.y + b.h / 2 - 4, 8, 8, {1, 1, 1, 1});
}

void draw_ads(World& world, UiRenderer& ui, int width, int height) {
  AdClients* ads = world.service<AdClients>();
  if (!ads) return;
  for (const auto& v : ads->admob().views())
    if (v->visible())
      strip(ui, banner_box(v->size(), v->position(), width, height),
            v->kind() == AdView::Kind::Banner ? "AdMob banner" : "AdMob native ad");
  for (auto pos : {StartAppBannerPosition::Bottom, StartAppBannerPosition::Top})
    if (ads->startapp().has_banner(pos))
      strip(ui, banner_box({0, 0, true}, pos == StartAppBannerPosition::Top ? 0 : 1, width, height), "StartApp banner");
  // The overlay is drawn after the banners so that it covers them.
  if (ads->overlays().empty()) return;
  const AdOverlay& o = ads->overlays().back();
  float W = static_cast<float>(width), H = static_cast<float>(height);
  ui.rect(0, 0, W, H, {0.08f, 0.08f, 0.1f, 0.94f});
  ui.text(o.network, 0, H * 0.35f, W, 80, 64, 1, {1, 1, 1, 1});
  ui.text(o.kind, 0, H * 0.35f + 90, W, 50, 32, 1, {0.8f, 0.8f, 0.8f, 1});
  Box c = close_box(width);
  ui.rect(c.x, c.y, c.w, c.h, {0.85f, 0.85f, 0.85f, 1});
  ui.text("X", c.x, c.y, c.w, c.h, 36, 1, {0.1f, 0.1f, 0.1f, 1});
}

bool click_ads(World& world, float x, float y, int width, int /*height*/) {
  AdClients* ads = world.service<AdClients>();
  if (!ads || ads->overlays().empty()) return false;
  // While an overlay is open, a click anywhere is reported as taken; banners alone take none.
  std::uint64_t id = ads->overlays().back().id;
  if (close_box(width).contains(x, y)) ads->close_overlay(id);
  else ads->click_overlay(id);
  return true;
}

}  // namespace furrow
