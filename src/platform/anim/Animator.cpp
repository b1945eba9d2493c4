#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace furrow {

namespace {

constexpr float kClipTau = 6.2831853f;
// Faster than this between two frames is a figure put somewhere, not one walking there.
constexpr float kTeleportSpeed = 25.0f;
// How quickly the walk's pace takes up a new speed (seconds): steps come in the physics
// step, so a frame now and then sees no move, and the stride must not stumble on it.
constexpr float kPaceLag = 0.15f;
// From this speed up (m/s) the legs swing fully; slower, the swing shrinks towards standing.
constexpr float kFullSwingSpeed = 0.8f;

// Sets a parameter without making a new string when it exists (walkers set theirs every step).
template <class Map, class V>
void put(Map& map, std::string_view name, V v) {
  if (auto it = map.find(name); it != map.end()) it->second = v;
  else map.emplace(std::string(name), v);
}

float clip_smoothstep(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

Quat clip_about_x(float degrees) { return Quat::axis_angle({1, 0, 0}, degrees); }
Quat clip_about_z(float degrees) { return Quat::axis_angle({0, 0, 1}, degrees); }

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

void Animator::reflect(Reflector<Animator>& r) {
  r.field("controller", &Animator::controller)
      .field("held", &Animator::held)
      .field("parts", &Animator::parts)
      .field("pivot", &Animator::pivot)
      .field("reach", &Animator::reach)
      .field("seconds", &Animator::seconds);
}
FURROW_IMPLEMENT(Animator)

bool Animator::has_clip(std::string_view name) {
  return name.empty() || name == "walk" || name == "unload" || name == "tip" || name == "fill";
}

void Animator::bind() {
  bound_ = true;
  if (controller == "walk") clip_ = Clip::Walk;
  else if (controller == "unload" || controller == "tip") clip_ = Clip::Tip;
  else if (controller == "fill") clip_ = Clip::Fill;
  else {
    clip_ = Clip::None;
    if (!has_clip(controller))
      log_warning("ANIM", "'" + object().path() + "' Animator.controller: no clip called '" + controller + "' (" +
                              std::string(kClipNames) + "); it plays none");
    return;
  }
  auto rest = [](SceneObject& o) { return Part{&o, o.transform().local_position(), o.transform().local_rotation()}; };

  if (clip_ == Clip::Walk) {
    last_position_ = transform().local_position();
    // Figures standing side by side should not breathe in step.
    const Vec3 at = transform().position();
    idle_offset_ = std::fmod(std::fabs(at.x * 1.7f + at.z * 2.3f), kClipTau);
    auto add_root = [&](SceneObject& leg) {
      SceneObject* root = leg.transform().parent();
      if (!root || root == &object()) return;
      for (const Part& p : rig_.roots)
        if (p.object.get() == root) return;
      rig_.roots.push_back(rest(*root));
    };
    auto visit = [&](auto& self, SceneObject& o) -> void {
      for (SceneObject* c : o.transform().children()) {
        if (c->get_component<Animator>()) continue;  // it plays its own clip
        const std::string& n = c->name();
        if (n == "LegL" || n == "LegFL" || n == "LegBR" || n == "FrontLegs") {
          rig_.legs_left.push_back(rest(*c));
          add_root(*c);
        } else if (n == "LegR" || n == "LegFR" || n == "LegBL" || n == "HindLegs") {
          rig_.legs_right.push_back(rest(*c));
          add_root(*c);
        } else if (n == "ArmL") {
          rig_.arms_left.push_back(rest(*c));
        } else if (n == "ArmR") {
          rig_.arms_right.push_back(rest(*c));
        } else if (n == "Head") {
          rig_.heads.push_back(rest(*c));
        } else if (n == "Tail") {
          rig_.tails.push_back(rest(*c));
        }
        if (n.starts_with("LegF") || n.starts_with("LegB") || n == "FrontLegs" || n == "HindLegs")
          rig_.four_legged = true;
        self(self, *c);
      }
    };
    visit(visit, object());
    for (const ObjectRef& h : held)
      if (SceneObject* o = h.get()) rig_.held.push_back(rest(*o));
    return;
  }

  // Tip and fill move the object itself, or the parts it names, about one hinge line.
  const Vec3 hinge = transform().to_world(pivot);
  const Vec3 axis = transform().rotation().rotate({1, 0, 0});
  auto add = [&](SceneObject& o) {
    Part p = rest(o);
    if (const SceneObject* parent = o.transform().parent()) {
      p.hinge = parent->transform().to_local(hinge);
      p.axis = parent->transform().rotation().inverse().rotate(axis);
    } else {
      p.hinge = hinge;
      p.axis = axis;
    }
    parts_.push_back(p);
  };
  // A tipping trailer's running gear stays on the ground: below a named part, the wheels
  // and the drawbar keep their place and everything else tips.
  auto gear = [](const SceneObject& o) { return o.name().starts_with("Wheel") || o.name() == "Drawbar"; };
  auto holds_gear = [&](auto& self, const SceneObject& o) -> bool {
    for (const SceneObject* c : o.transform().children())
      if (gear(*c) || self(self, *c)) return true;
    return false;
  };
  auto expand = [&](auto& self, SceneObject& o) -> void {
    if (!holds_gear(holds_gear, o)) {
      add(o);
      return;
    }
    for (SceneObject* c : o.transform().children())
      if (!gear(*c)) self(self, *c);
  };
  parts_.clear();
  for (const ObjectRef& r : parts)
    if (SceneObject* o = r.get()) expand(expand, *o);
  if (parts.empty()) add(object());
}

void Animator::on_enable() {
  clock_ = 0;
  settled_ = false;
  // A fill starts below its place the moment it is shown, not a frame later.
  if (controller == "fill") {
    if (!bound_) bind();
    fill(0);
  }
}

void Animator::on_update() {
  if (!bound_) bind();
  const float dt = time().delta;
  if (dt <= 0) return;
  switch (clip_) {
    case Clip::Walk: walk(dt); break;
    case Clip::Tip: tip(dt); break;
    case Clip::Fill: fill(dt); break;
    case Clip::None: break;
  }
}

void Animator::walk(float dt) {
  // Its own steps only: measured in its parent's frame, a figure riding on a cart does not walk.
  const Vec3 now = transform().local_position();
  const SceneObject* parent = transform().parent();
  Vec3 moved =
      parent ? parent->transform().to_world(now) - parent->transform().to_world(last_position_) : now - last_position_;
  last_position_ = now;
  moved.y = 0;
  float speed = moved.length() / dt;
  if (speed > kTeleportSpeed) speed = 0;
  if (dot(moved, transform().forward()) < 0) speed = -speed;
  pace_ += (speed - pace_) * (1 - std::exp(-dt / kPaceLag));
  const float pace = std::fabs(pace_);
  const bool run = get_float("velocity x") >= 3 || pace > 3.5f;
  const float stride = run ? 2.4f : rig_.four_legged ? 1.8f : 1.4f;  // metres a cycle
  cycles_ += static_cast<double>(pace_ * dt / stride);
  clock_ += dt;

  const float walking = std::clamp(pace / kFullSwingSpeed, 0.0f, 1.0f);
  const float still = 1 - walking;
  const float swing = std::sin(kClipTau * static_cast<float>(std::fmod(cycles_, 1.0)));
  const float step = std::sin(2 * kClipTau * static_cast<float>(std::fmod(cycles_, 1.0)));
  const float breath = std::sin(kClipTau * clock_ / 3.5f + idle_offset_);

  const float leg = (run ? 40.0f : 28.0f) * walking * swing;
  for (const Part& p : rig_.legs_left)
    if (SceneObject* o = p.object.get()) o->transform().set_local_rotation(p.rotation * clip_about_x(leg));
  for (const Part& p : rig_.legs_right)
    if (SceneObject* o = p.object.get()) o->transform().set_local_rotation(p.rotation * clip_about_x(-leg));

  bool carrying = false;
  for (const Part& p : rig_.held)
    if (const SceneObject* o = p.object.get()) carrying = carrying || o->active_in_hierarchy();
  // Arms hang a little away from the body and sway with the breath; walking they swing against the legs.
  const float sway = still * (3.0f + 1.5f * breath);
  const float arm = carrying ? 0.0f : (run ? 36.0f : 22.0f) * walking * swing;
  const float hold = carrying ? -55.0f + 3.0f * walking * step : 0.0f;
  for (const Part& p : rig_.arms_left)
    if (SceneObject* o = p.object.get())
      o->transform().set_local_rotation(p.rotation * clip_about_x(hold - arm) * clip_about_z(carrying ? 0.0f : -sway));
  for (const Part& p : rig_.arms_right)
    if (SceneObject* o = p.object.get())
      o->transform().set_local_rotation(p.rotation * clip_about_x(hold + arm) * clip_about_z(carrying ? 0.0f : sway));

  const float nod = still * 1.5f * breath + walking * (rig_.four_legged ? 4.0f : 2.0f) * step;
  for (const Part& p : rig_.heads)
    if (SceneObject* o = p.object.get()) o->transform().set_local_rotation(p.rotation * clip_about_x(nod));
  const float swish = 12.0f * std::sin(kClipTau * clock_ / 2.2f + idle_offset_);
  for (const Part& p : rig_.tails)
    if (SceneObject* o = p.object.get()) o->transform().set_local_rotation(p.rotation * clip_about_z(swish));

  // The body rises over each foot; standing, it leans a little from side to side.
  const float bob = walking * (run ? 0.06f : 0.035f) * 0.5f *
                    (1 - std::cos(2 * kClipTau * static_cast<float>(std::fmod(cycles_, 1.0))));
  const float lean = still * 0.8f * std::sin(kClipTau * clock_ / 5.0f + idle_offset_);
  for (const Part& p : rig_.roots)
    if (SceneObject* o = p.object.get()) {
      o->transform().set_local_position(p.position + Vec3{0, bob, 0});
      o->transform().set_local_rotation(p.rotation * clip_about_z(lean));
    }
  for (const Part& p : rig_.held)
    if (SceneObject* o = p.object.get()) o->transform().set_local_position(p.position + Vec3{0, bob, 0});
}

void Animator::tip(float dt) {
  clock_ += dt;
  const float full = reach != 0 ? reach : 45.0f;
  const float rise = seconds > 0 ? seconds : 1.5f;
  // Up to the full tip, then a swing about it that shakes the last of the load out.
  const float shake = clip_smoothstep((clock_ - rise * 0.6f) / rise);
  const float angle = full * clip_smoothstep(clock_ / rise) + 0.2f * full * shake * std::sin(kClipTau * clock_ / 1.7f);
  for (const Part& p : parts_)
    if (SceneObject* o = p.object.get()) {
      // Backwards, over the hinge: the load pours out behind.
      const Quat turn = Quat::axis_angle(p.axis, -angle);
      o->transform().set_local_position(p.hinge + turn.rotate(p.position - p.hinge));
      o->transform().set_local_rotation(turn * p.rotation);
    }
}

void Animator::fill(float dt) {
  if (settled_ || parts_.empty()) return;
  clock_ += dt;
  const float depth = reach != 0 ? reach : 0.4f;
  const float rise = seconds > 0 ? seconds : 4.0f;
  const float t = std::clamp(clock_ / rise, 0.0f, 1.0f);
  const float eased = 1 - (1 - t) * (1 - t);
  for (const Part& p : parts_)
    if (SceneObject* o = p.object.get())
      o->transform().set_local_position(p.position - Vec3{0, depth * (1 - eased), 0});
  settled_ = t >= 1;
}

}  // namespace furrow
