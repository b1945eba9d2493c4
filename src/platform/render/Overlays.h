// What the window draws over the game besides the user interface: the minimap,
// the ad clients' banners, and a full-screen ad with its close control.
#pragma once

#include "platform/render/UiRenderer.h"

namespace furrow {

class World;

// The minimap: a square in the top-right corner, centred on the controller's
// player, with a dot for every marker whose flag is on.
void draw_minimap(World& world, UiRenderer& ui, int width, int height);

// Banners laid over the screen by the ad clients, and the newest full-screen ad.
void draw_ads(World& world, UiRenderer& ui, int width, int height);

// A click on a full-screen ad: its close control closes it, elsewhere it counts
// as a tap on the ad. True when an ad took the click.
bool click_ads(World& world, float x, float y, int width, int height);

}  // namespace furrow
