#include "platform/anim/Animator.h"

#include "platform/core/Reflect.h"

namespace furrow {

namespace {
// Sets a parameter without making a new string when it exists (walkers set theirs every step).
template <class Map, class V>
void put(Map& map, std::string_view name, V v) {
  if (auto it = map.find(name); it != map.end()) it->second = v;
  else map.emplace(std::string(name), v);
}
}  // namespace

void Animator::set_float(std::string_view name, float v) { put(floats_, name, v); }
void Animator::set_bool(std::string_view name, bool v) { put(bools_, name, v); }

float Animator::get_float(std::string_view name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.0f : it->second;
}

bool Animator::get_bool(std::string_view name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

void Animator::reflect(Reflector<Animator>& r) { r.field("controller", &Animator::controller); }
FURROW_IMPLEMENT(Animator)

}  // namespace furrow
