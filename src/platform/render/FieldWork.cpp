/*
 * Keeps a square byte mask over a field and marks the cells a worker has passed over. Each paint()
 * turns the worker's world position into mask cells through mask_from_world(), then sweeps a round
 * brush from the place remembered in last_ to the new one. worked_at() and worked_fraction() read
 * the same mask, which stays empty until the first paint that finds a usable worker and a
 * renderer. version_ tells a reader of the mask when it has to look again.
 */
#include "platform/render/FieldWork.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Reflect.h"
#include "platform/render/RenderCodecs.h"

namespace furrow {

void FieldWork::reflect(Reflector<FieldWork>& r) {
  r.field("worker", &FieldWork::worker)
      .field("width", &FieldWork::width)
      .field("worked_colour", &FieldWork::worked_colour)
      .field("worked_texture", &FieldWork::worked_texture)
      .field("resolution", &FieldWork::resolution);
}
FURROW_IMPLEMENT(FieldWork)

void FieldWork::on_enable() { has_last_ = false; }

// Read the product from right to left: the point loses the field's position, rotation and scale,
// then the box's offset, is divided by the box's size and moved by half, so the centre gives 0.5.
// With size.x 20 and unit scale, a worker 5 along the field's x lands at 5 / 20 + 0.5 = 0.75. A
// side or scale near zero gives factor 0 instead of an infinity.
Mat4 FieldWork::mask_from_world() const {
  const Renderer* r = object().get_component<MeshRenderer>();
  Vec3 size = r ? r->size : Vec3{1, 1, 1};
  Vec3 offset = r ? r->offset : Vec3{};
  const Transform& t = transform();
  Vec3 s = t.lossy_scale();
  auto inv = [](float v) { return std::fabs(v) > 1e-6f ? 1.0f / v : 0.0f; };
  return Mat4::translation({0.5f, 0, 0.5f}) * Mat4::scaling({inv(size.x), 0, inv(size.z)}) *
         Mat4::translation(-offset) * Mat4::scaling({inv(s.x), inv(s.y), inv(s.z)}) *
         Mat4::rotation(t.rotation().inverse()) * Mat4::translation(-t.position());
}

bool FieldWork::paint() {
  SceneObject* w = worker.get();
  const Renderer* r = object().get_component<MeshRenderer>();
  // Forgetting the last place here makes a worker that returns start with a fresh spot instead of
  // a band from where it stopped.
  if (!w || !w->active_in_hierarchy() || !r) {
    has_last_ = false;
    return false;
  }
  // Rows run along v. The mask's size and each index come from resolution, so it has to keep its
  // value once the mask exists.
  if (mask_.empty()) {
    resolution = std::clamp(resolution, 4, 512);
    mask_.assign(static_cast<std::size_t>(resolution) * static_cast<std::size_t>(resolution), 0);
  }
  float n = static_cast<float>(resolution);
  Vec3 scale = transform().lossy_scale();
  Vec3 field{r->size.x * scale.x, r->size.y * scale.y, r->size.z * scale.z};
  // The worker's half-width in cells along each side of the field.
  float hu = std::max(0.5f, width * 0.5f / std::max(0.01f, std::fabs(field.x)) * n);
  // A 3.5 wide worker on a 56 long side with 64 cells gets 1.75 / 56 * 64 = 2 cells. The floor of
  // half a cell also keeps the divisions by hu and hv away from zero.
  float hv = std::max(0.5f, width * 0.5f / std::max(0.01f, std::fabs(field.z)) * n);
  Vec3 uv = mask_from_world().transform_point(w->transform().position());
  Vec3 to{uv.x * n, 0, uv.z * n};
  // Farther in one frame than a vehicle goes: a jump, not a pass over what lies between.
  Vec3 from = to;
  if (has_last_) {
    // Back from cells to world lengths, since the jump limit of 5 is a distance on the ground and
    // not a number of cells.
    float du = (to.x - last_.x) / n * field.x, dv = (to.z - last_.z) / n * field.z;
    if (du * du + dv * dv < 5.0f * 5.0f) from = last_;
  }
  // Stored before the test for being off the field, so a worker driving in from outside still
  // paints the strip from the edge.
  last_ = to;
  has_last_ = true;
  float lo_u = std::min(from.x, to.x) - hu, hi_u = std::max(from.x, to.x) + hu;
  float lo_v = std::min(from.z, to.z) - hv, hi_v = std::max(from.z, to.z) + hv;
  if (hi_u < 0 || hi_v < 0 || lo_u > n || lo_v > n) return false;
  // In units of the half-width the band is a round brush swept from `from` to `to`.
  float au = from.x / hu, av = from.z / hv;
  float su = (to.x - from.x) / hu, sv = (to.z - from.z) / hv;
  float len2 = su * su + sv * sv;
  bool changed = false;
  int u0 = std::max(0, static_cast<int>(lo_u)), u1 = std::min(resolution - 1, static_cast<int>(hi_u));
  int v0 = std::max(0, static_cast<int>(lo_v)), v1 = std::min(resolution - 1, static_cast<int>(hi_v));
  for (int v = v0; v <= v1; ++v)
    for (int u = u0; u <= u1; ++u) {
      // Measured from the cell's centre; t is the nearest point of the way, held between its two
      // ends, and stays 0 when the worker stood still.
      float pu = (static_cast<float>(u) + 0.5f) / hu - au, pv = (static_cast<float>(v) + 0.5f) / hv - av;
      float t = len2 > 0 ? std::clamp((pu * su + pv * sv) / len2, 0.0f, 1.0f) : 0.0f;
      float du = pu - su * t, dv = pv - sv * t;
      std::uint8_t& cell =
          mask_[static_cast<std::size_t>(v) * static_cast<std::size_t>(resolution) + static_cast<std::size_t>(u)];
      // A cell already marked doesn't count as a change, so driving over worked ground leaves
      // version_ alone.
      if (du * du + dv * dv <= 1.0f && cell != 255) {
        cell = 255;
        changed = true;
      }
    }
  if (changed) ++version_;
  return changed;
}

bool FieldWork::worked_at(float u, float v) const {
  // Exactly 1 is outside: it would give cell index resolution, one past the row's end.
  if (mask_.empty() || u < 0 || v < 0 || u >= 1 || v >= 1) return false;
  auto cell = [&](float f) { return static_cast<std::size_t>(f * static_cast<float>(resolution)); };
  return mask_[cell(v) * static_cast<std::size_t>(resolution) + cell(u)] == 255;
}

float FieldWork::worked_fraction() const {
  if (mask_.empty()) return 0;
  return static_cast<float>(std::count(mask_.begin(), mask_.end(), std::uint8_t{255})) /
         static_cast<float>(mask_.size());
}

}  // namespace furrow
