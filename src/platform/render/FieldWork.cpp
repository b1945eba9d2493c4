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

void FieldWork::on_enable() {
  if (mask_.empty()) {
    resolution = std::clamp(resolution, 4, 512);
    mask_.assign(static_cast<std::size_t>(resolution) * static_cast<std::size_t>(resolution), 0);
  }
}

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
  if (!w || !w->active_in_hierarchy() || mask_.empty()) return false;
  const Renderer* r = object().get_component<MeshRenderer>();
  if (!r) return false;
  Vec3 at = mask_from_world().transform_point(w->transform().position());
  float n = static_cast<float>(resolution);
  // The worker's half-width in cells along each side of the field.
  float hu = width * 0.5f / std::max(0.01f, r->size.x * transform().lossy_scale().x) * n;
  float hv = width * 0.5f / std::max(0.01f, r->size.z * transform().lossy_scale().z) * n;
  float cu = at.x * n, cv = at.z * n;
  if (cu + hu < 0 || cv + hv < 0 || cu - hu > n || cv - hv > n) return false;
  bool changed = false;
  int u0 = std::max(0, static_cast<int>(cu - hu)), u1 = std::min(resolution - 1, static_cast<int>(cu + hu));
  int v0 = std::max(0, static_cast<int>(cv - hv)), v1 = std::min(resolution - 1, static_cast<int>(cv + hv));
  for (int v = v0; v <= v1; ++v)
    for (int u = u0; u <= u1; ++u) {
      float du = (static_cast<float>(u) + 0.5f - cu) / std::max(hu, 0.5f);
      float dv = (static_cast<float>(v) + 0.5f - cv) / std::max(hv, 0.5f);
      std::uint8_t& cell =
          mask_[static_cast<std::size_t>(v) * static_cast<std::size_t>(resolution) + static_cast<std::size_t>(u)];
      if (du * du + dv * dv <= 1.0f && cell != 255) {
        cell = 255;
        changed = true;
      }
    }
  if (changed) ++version_;
  return changed;
}

float FieldWork::worked_fraction() const {
  if (mask_.empty()) return 0;
  return static_cast<float>(std::count(mask_.begin(), mask_.end(), std::uint8_t{255})) /
         static_cast<float>(mask_.size());
}

}  // namespace furrow
