/*
 * Moves alpha and scale values towards a target, a step each frame. The free tween functions find
 * the world's TweenSystem and call its method of the same purpose, which records the present value
 * as the starting point and passes a Tween to start. That drops any tween on the same property and
 * stores the new one; animate then works out the eased progress and step writes the value. Times
 * come from the world's clock.
 */
#include "platform/tween/Tween.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/ui/Widgets.h"

namespace furrow {

namespace {

// Absorbs rounding in summed frame times: 0.4999999999 s into a 0.5 s tween counts as finished,
// rather than needing one more frame.
constexpr double kTimeEpsilon = 1e-9;

// The pointer reaches into the component itself and is kept in the tween, so it holds only as long
// as that component exists.
float* alpha_slot(SceneObject& obj) {
  if (auto* g = obj.get_component<CanvasGroup>()) return &g->alpha;
  if (auto* i = obj.get_component<Image>()) return &i->colour.a;
  if (auto* t = obj.get_component<Text>()) return &t->colour.a;
  return nullptr;
}

// Lands exactly on `to` at the end, whatever the rounding on the way.
float lerp(float from, float to, float e) { return e >= 1.0f ? to : from + (to - from) * e; }

// The world's tween system; without one the value jumps to its end (and that is logged).
template <class F>
void with_system(SceneObject& obj, float seconds, F&& start) {
  if (TweenSystem* s = obj.world().service<TweenSystem>()) {
    start(*s, seconds);
    return;
  }
  log_error("TWEEN", "no tween system in this world: '" + obj.path() + "' jumps to its end value");
  // A temporary system is enough: with a duration of 0, start writes the end value straight away
  // and stores nothing.
  TweenSystem at_once;
  start(at_once, 0.0f);
}

}  // namespace

float default_ease(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  // Fast at first, slow at the end: t = 0.5 gives 1 - 0.5 * 0.5 = 0.75.
  return 1.0f - (1.0f - t) * (1.0f - t);
}

void TweenSystem::attach(World& world) {
  world.add_system(this);
  world.set_service<TweenSystem>(this);
}

void TweenSystem::alpha(SceneObject& obj, float to, float seconds) {
  float* slot = alpha_slot(obj);
  if (!slot) {
    log_error("TWEEN", "'" + obj.path() + "' has no canvas group, image or text to fade");
    return;
  }
  start(obj.world(), {obj.id(), Kind::Alpha, slot, {*slot, 0, 0}, {to, 0, 0}, obj.world().time().time, seconds});
}

void TweenSystem::scale(SceneObject& obj, Vec3 to, float seconds) {
  start(obj.world(),
        {obj.id(), Kind::Scale, nullptr, obj.transform().local_scale(), to, obj.world().time().time, seconds});
}

void TweenSystem::scale_x(SceneObject& obj, float to, float seconds) {
  Vec3 from = obj.transform().local_scale();
  start(obj.world(), {obj.id(), Kind::ScaleX, nullptr, from, {to, from.y, from.z}, obj.world().time().time, seconds});
}

bool TweenSystem::running(const SceneObject& obj, TweenProperty property) const {
  return std::any_of(tweens_.begin(), tweens_.end(),
                     [&](const Tween& t) { return t.object == obj.id() && property_of(t.kind) == property; });
}

void TweenSystem::start(World& world, Tween t) {
  auto same = [&](const Tween& o) { return o.object == t.object && property_of(o.kind) == property_of(t.kind); };
  // Runs before the duration check, so setting a value at once also cancels a running tween. A
  // scale_x that replaces a full scale leaves y and z where they had got to.
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), same), tweens_.end());
  if (t.duration <= 0) {
    if (SceneObject* o = world.resolve(t.object)) step(*o, t, 1.0f);
    return;
  }
  tweens_.push_back(t);
}

void TweenSystem::step(SceneObject& obj, const Tween& t, float e) {
  switch (t.kind) {
    case Kind::Alpha: *t.alpha = lerp(t.from.x, t.to.x, e); break;
    case Kind::Scale:
      obj.transform().set_local_scale(
          {lerp(t.from.x, t.to.x, e), lerp(t.from.y, t.to.y, e), lerp(t.from.z, t.to.z, e)});
      break;
    case Kind::ScaleX: {
      // Only x moves: whatever set y and z meanwhile stays.
      Vec3 s = obj.transform().local_scale();
      s.x = lerp(t.from.x, t.to.x, e);
      obj.transform().set_local_scale(s);
      break;
    }
  }
}

void TweenSystem::animate(World& world) {
  const double now = world.time().time;
  // Unfinished tweens are packed to the front in their old order. kept never passes i, so a write
  // can't overwrite a tween that is still to be read.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < tweens_.size(); ++i) {
    const Tween t = tweens_[i];
    SceneObject* o = world.resolve(t.object);
    if (!o || o->destroy_pending()) continue;  // the tween ends with its object
    double elapsed = now - t.start;
    bool done = elapsed + kTimeEpsilon >= t.duration;
    // Halfway through a 0.5 s fade from 0 to 1, elapsed / duration is 0.5, eased to 0.75, so alpha
    // is 0.75. The last step passes exactly 1 to land on the target.
    step(*o, t, done ? 1.0f : default_ease(static_cast<float>(elapsed / t.duration)));
    if (!done) tweens_[kept++] = t;
  }
  tweens_.resize(kept);
}

void tween_alpha(SceneObject& obj, float to, float seconds) {
  with_system(obj, seconds, [&](TweenSystem& s, float d) { s.alpha(obj, to, d); });
}

void tween_scale(SceneObject& obj, Vec3 to, float seconds) {
  with_system(obj, seconds, [&](TweenSystem& s, float d) { s.scale(obj, to, d); });
}

void tween_scale_x(SceneObject& obj, float to, float seconds) {
  with_system(obj, seconds, [&](TweenSystem& s, float d) { s.scale_x(obj, to, d); });
}

}  // namespace furrow
