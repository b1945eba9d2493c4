/*
 * Keeps each object's local pose and derives world and drawn poses by walking up the parents on
 * every call, with nothing cached. World setters convert into the parent's space and end in the
 * local setters, which all pass through touch() so that the world hears of the change.
 * Re-parenting, activation and the attaching of components are handed to World.
 */
#include "platform/core/SceneObject.h"

#include <cassert>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/core/World.h"

namespace furrow {

// ---- Transform ----

void Transform::touch() {
  ++change_count_;
  // A pose set anew is drawn as it was set, until the physics next draws the body between its steps.
  drawn_shift_ = {};
  // has_drawn_shift_ is left as it was, so an object that had a shift remains its own drawn
  // source, now with no offset, and does not take up an ancestor's.
  drawn_turn_ = Quat::identity();
  owner_.world().note_pose_change();
}

void Transform::set_local_position(Vec3 p) {
  local_position_ = p;
  touch();
}
void Transform::set_local_rotation(Quat q) {
  local_rotation_ = q.normalized();
  touch();
}
void Transform::set_local_scale(Vec3 s) {
  local_scale_ = s;
  touch();
}

// Scales, rotates, then moves, one level at a time up to the root. At position (1,0,0) with scale
// 2 and no rotation, (3,0,0) becomes (7,0,0).
Vec3 Transform::to_world(Vec3 p) const {
  Vec3 q = local_position_ + local_rotation_.rotate(scale_by(local_scale_, p));
  return parent_ ? parent_->transform().to_world(q) : q;
}

// An axis scaled to zero cannot be inverted; it yields 0 here instead of infinity or NaN.
static float safe_div(float a, float b) { return b == 0.0f ? 0.0f : a / b; }

// Undoes to_world in reverse, outermost ancestor first: with the same pose, 7 less 1 is 6, and 6 /
// 2 gives 3 back.
Vec3 Transform::to_local(Vec3 w) const {
  Vec3 q = parent_ ? parent_->transform().to_local(w) : w;
  Vec3 r = local_rotation_.inverse().rotate(q - local_position_);
  return {safe_div(r.x, local_scale_.x), safe_div(r.y, local_scale_.y), safe_div(r.z, local_scale_.z)};
}

Vec3 Transform::position() const { return parent_ ? parent_->transform().to_world(local_position_) : local_position_; }

Quat Transform::rotation() const {
  return parent_ ? (parent_->transform().rotation() * local_rotation_).normalized() : local_rotation_;
}

// Multiplies scales axis by axis and ignores rotations, so it is inexact where a turned child sits
// under an unevenly scaled parent.
Vec3 Transform::lossy_scale() const {
  return parent_ ? scale_by(parent_->transform().lossy_scale(), local_scale_) : local_scale_;
}

const Transform* Transform::drawn_source() const {
  for (const Transform* t = this; t; t = t->parent_ ? &t->parent_->transform() : nullptr)
    if (t->has_drawn_shift_) return t;
  return nullptr;
}

Vec3 Transform::drawn_position() const {
  const Transform* s = drawn_source();
  // The turn is about the world origin, not the object, so the shift must also make up for the
  // movement that the turn causes.
  return s ? s->drawn_turn_.rotate(position()) + s->drawn_shift_ : position();
}

Quat Transform::drawn_rotation() const {
  const Transform* s = drawn_source();
  return s ? (s->drawn_turn_ * rotation()).normalized() : rotation();
}

void Transform::set_drawn_shift(Vec3 shift, Quat turn) {
  drawn_shift_ = shift;
  drawn_turn_ = turn.normalized();
  has_drawn_shift_ = true;
}

void Transform::set_position(Vec3 p) { set_local_position(parent_ ? parent_->transform().to_local(p) : p); }

void Transform::set_rotation(Quat q) {
  // World rotation is parent * local, so the parent's inverse goes on the left.
  set_local_rotation(parent_ ? parent_->transform().rotation().inverse() * q : q);
}

void Transform::rotate_local(Vec3 axis, float degrees) {
  // Multiplying on the right makes the axis the object's own; on the left it would be the
  // parent's.
  set_local_rotation(local_rotation_ * Quat::axis_angle(axis, degrees));
}

SceneObject* Transform::child(int i) const {
  if (i < 0 || i >= child_count()) return nullptr;
  return children_[static_cast<std::size_t>(i)];
}

bool Transform::is_descendant_of(const SceneObject& other) const {
  for (const SceneObject* p = parent_; p; p = p->parent())
    if (p == &other) return true;
  return false;
}

void Transform::set_parent(SceneObject* parent, bool keep_world) {
  owner_.world().reparent(owner_, parent, keep_world);
}

// ---- SceneObject ----

SceneObject::SceneObject(World& world, ObjectId id, std::string name)
    : world_(world), id_(id), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::set_active(bool active) {
  // Setting the same value again does not notify the world.
  if (active_self_ == active) return;
  active_self_ = active;
  world_.object_activation_changed(*this);
}

SceneObject* SceneObject::find_child(std::string_view name) const {
  for (SceneObject* c : transform_.children())
    if (c->name() == name) return c;
  return nullptr;
}

SceneObject* SceneObject::find_descendant(std::string_view path) const {
  const SceneObject* cur = this;
  while (cur && !path.empty()) {
    std::size_t slash = path.find('/');
    // Without a slash, substr takes the whole remainder. An empty path returns this object itself.
    cur = cur->find_child(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<SceneObject*>(cur);
}

SceneObject& SceneObject::require_child(int i) const {
  if (SceneObject* c = child(i)) return *c;
  throw MissingReference("'" + path() + "' has no child " + std::to_string(i));
}

SceneObject& SceneObject::require_parent() const {
  if (SceneObject* p = parent()) return *p;
  throw MissingReference("'" + path() + "' has no parent");
}

std::string SceneObject::path() const {
  if (const SceneObject* p = parent()) return p->path() + "/" + name_;
  return name_;
}

Behaviour& SceneObject::add_component(std::unique_ptr<Behaviour> b) {
  assert(b && "Need a component to add!");
  Behaviour& ref = *b;
  // Must come before attach(), so that code run from there already finds its references named.
  if (const auto& name_refs = ref.type().name_refs) name_refs(ref);
  components_.push_back(std::move(b));
  world_.attach(*this, ref);
  return ref;
}

}  // namespace furrow
