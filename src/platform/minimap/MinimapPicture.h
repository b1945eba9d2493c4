// What the minimap shows, worked out without a graphics card: the level's plan
// seen from above (painted once per level into a picture), and, every frame, where
// the markers stand on a map that turns with the player's heading.
//
// NOTE: only windowed runs paint the plan (headless runs draw nothing); the
// window puts the picture on the graphics card and draws it (gl/MinimapRenderer.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Renderers.h"

namespace furrow {

class MinimapController;
class MinimapMarker;
class World;

// The plan of the level from straight above: a square of RGBA pixels (top row
// first, +x to the right, +z up) centred on a point of the world.
struct MinimapPicture {
  int side = 0;  // pixels along each edge
  float metres_per_pixel = 0.4f;
  Vec3 centre{};  // the world point under the middle of the picture
  Colour ground;  // where nothing stands, and all round the picture
  std::vector<std::uint8_t> rgba;

  // The colour under a world point (x, z), or the picture's ground outside it.
  Colour at(float x, float z) const;
};

// How the plan is painted.
struct MinimapPlanLook {
  Colour ground{0.42f, 0.58f, 0.3f, 1};  // the grass where nothing stands
  int side = 1024;
  float metres_per_pixel = 0.4f;
  // The mean colour of a texture of the content folder (a road's asphalt, a
  // yard's dirt); its shapes are painted in that colour times their own.
  std::function<Colour(const std::string& texture)> texture_colour;
};

// Paints every enabled mesh renderer of an active object around `centre`, seen from
// above: its outline in its colour (a model's parts in their materials' colours),
// higher things over lower ones, and a darker edge round whatever stands up (a
// building, a tree's crown). Things with a physics body move (vehicles, animals,
// people) and translucent looks are beacons of the missions: neither is painted.
MinimapPicture paint_minimap_plan(const World& world, Vec3 centre, const MinimapPlanLook& look);

// One marker as the minimap shows it now: x to the right and y downwards, in
// radii of the map from its middle; a marker beyond the map's edge sits on the rim.
struct MinimapSpot {
  float x = 0, y = 0;
  Colour colour;
  bool on_rim = false;
};

// The minimap of this frame: the player's place and heading (the map turns so
// that the player faces up) and the spots of the markers whose flags are on.
struct MinimapView {
  Vec3 centre{};
  float forward_x = 0, forward_z = 1;  // the player's heading on the ground, unit length
  float radius = 60;                   // world metres from the middle to the rim
  std::vector<MinimapSpot> spots;

  // Where a world point (x, z) shows, in radii from the middle (x right, y down).
  void place(float x, float z, float& sx, float& sy) const;

  // Every marker of the world, on active objects or not, found again only when the
  // world's objects or components change, so that a frame walks no tree.
  std::vector<const MinimapMarker*> markers;
  const World* markers_of = nullptr;
  std::uint32_t markers_serial = 0;
  std::uint64_t markers_version = 0;
};

// The view of `map` this frame into `out` (its list reused); false when no map shows.
bool minimap_view(const World& world, const MinimapController& map, MinimapView& out);

}  // namespace furrow
