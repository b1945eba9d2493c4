// What the window draws over the game besides the user interface: the minimap,
// the ad clients' banners, and a full-screen ad with its close control.
//
// NOTE: the minimap belongs to play and draws under the user interface, so the
// pause, complete and failed panels cover it; the ads draw over everything.
#pragma once

#include <vector>

#include "platform/gl/UiRenderer.h"
#include "platform/ui/UiSystem.h"

namespace furrow {

class GameWindow;
class World;

// One overlay as it sits on a screen of a given size.
struct OverlayBox {
  enum class Kind { Minimap, Banner, FullScreenAd };
  Kind kind;
  Rect rect;          // screen pixels
  bool over_ui;       // drawn over the user interface (else under it)
  const char* label;  // what the window writes on it
};

// The overlays that show now on a screen of width x height pixels, in drawing order.
std::vector<OverlayBox> overlay_boxes(World& world, int width, int height);
// The same into `out` (emptied first), so that drawing every frame reuses one list.
void overlay_boxes(World& world, int width, int height, std::vector<OverlayBox>& out);

// Banners laid over the screen by the ad clients, and the newest full-screen ad.
void draw_ads(World& world, UiRenderer& ui, int width, int height);

// A click on a full-screen ad: its close control closes it, elsewhere it counts
// as a tap on the ad. True when an ad took the click.
bool click_ads(World& world, float x, float y, int width, int height);

// Gives the window these overlays: the minimap (gl/MinimapRenderer.h) in the
// top-right corner under the user interface, the ads over it, and clicks to a
// full-screen ad first.
void install_overlays(GameWindow& window);

}  // namespace furrow
