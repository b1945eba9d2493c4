// Draws the minimap in a window: the level's plan, painted once per level and
// kept on the graphics card, as a disc turned so that the player faces up, in a
// dark rim, with the markers on top (those beyond the map's edge on its rim).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/gl/UiRenderer.h"
#include "platform/minimap/MinimapPicture.h"
#include "platform/ui/UiSystem.h"

namespace furrow {

class MinimapRenderer {
 public:
  MinimapRenderer() = default;
  ~MinimapRenderer();
  MinimapRenderer(const MinimapRenderer&) = delete;
  MinimapRenderer& operator=(const MinimapRenderer&) = delete;

  // Needs a current OpenGL context and `ui` between its begin() and end() for a
  // screen of width x height pixels; draws the map of `world` that `map` shows inside `frame`.
  // `ground` and `ground_texture` are the scene's grass, where nothing stands.
  void draw(const World& world, const MinimapController& map, UiRenderer& ui, Rect frame, int width, int height,
            Colour ground, const std::string& ground_texture);

  // Plans painted so far: one per level (per minimap controller) shown.
  int plans_painted() const { return plans_painted_; }
  // The plan on the graphics card now (its pixels are let go once uploaded).
  const MinimapPicture& plan() const { return plan_; }

 private:
  bool init();
  Colour texture_colour(const std::string& name);

  bool tried_ = false;
  unsigned program_ = 0, vao_ = 0, vbo_ = 0, texture_ = 0;
  struct Uniforms {
    int screen = -1, centre = -1, radius = -1, inner = -1, heading = -1, offset = -1, scale = -1, ground = -1, rim = -1,
        plan = -1;
  } u_;
  ObjectRef painted_for_;  // the controller whose level the plan shows
  int plans_painted_ = 0;
  MinimapPicture plan_;
  MinimapView view_;
  std::unordered_map<std::string, Colour> texture_colours_;
  std::shared_ptr<const Picture> dot_, arrow_;
};

}  // namespace furrow
