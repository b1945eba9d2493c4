// Work that shows: the ground of a field changes where an implement has passed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/render/Mat4.h"
#include "platform/render/Renderers.h"

namespace furrow {

// On a field object drawn as a flat box (its first renderer's size and offset give
// the area): a mask over the field, painted where `worker` (the plough, the seeder,
// the tank's spout, the harvester's header) passes, `width` metres wide, while the
// worker is active. The renderer shows the worked part in `worked_colour` on
// `worked_texture`: turned soil, sown rows, wet soil, stubble.
// NOTE: the windowed renderer paints the mask as it draws; the mask is made by the
// first paint, so headless runs keep none.
class FieldWork : public Behaviour {
  FURROW_BEHAVIOUR(FieldWork)

 public:
  ObjectRef worker;
  float width = 3.5f;  // metres
  Colour worked_colour{0.55f, 0.42f, 0.3f, 1};
  std::string worked_texture = "textures/soil.png";
  int resolution = 64;  // mask cells along each side

  // Marks the cells the worker covered since the last paint (a band along its way, when it
  // is active and over the field); true when any cell changed. A worker that jumped
  // (put on its spot by a script) marks only where it landed.
  bool paint();
  bool worked_at(float u, float v) const;  // whether the cell at (u, v) over the field (0..1) is marked
  // World position -> (u, v) over the field (0..1 inside it); y is 0.
  Mat4 mask_from_world() const;
  const std::vector<std::uint8_t>& mask() const { return mask_; }
  std::uint32_t version() const { return version_; }  // grows with every change of the mask
  float worked_fraction() const;

 protected:
  void on_enable() override;

 private:
  std::vector<std::uint8_t> mask_;
  std::uint32_t version_ = 0;
  Vec3 last_{};  // the worker's last place, in mask cells
  bool has_last_ = false;
};

}  // namespace furrow
