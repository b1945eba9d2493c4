#include "platform/anim/Animator.h"

#include "platform/core/Reflect.h"

namespace furrow {

float Animator::get_float(const std::string& name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.0f : it->second;
}

bool Animator::get_bool(const std::string& name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

void Animator::reflect(Reflector<Animator>& r) { r.field("controller", &Animator::controller); }
FURROW_IMPLEMENT(Animator)

}  // namespace furrow
