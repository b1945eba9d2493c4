// Scene objects: a name, a tag, an own active flag, a transform in a hierarchy
// and the components attached to it. Objects are owned by their World.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ids.h"
#include "platform/core/Math.h"

namespace furrow {

class Behaviour;
class SceneObject;
class World;

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}

  Vec3 local_position() const { return local_position_; }
  Quat local_rotation() const { return local_rotation_; }
  Vec3 local_scale() const { return local_scale_; }
  Vec3 local_euler() const { return local_rotation_.to_euler(); }
  void set_local_position(Vec3 p);
  void set_local_rotation(Quat q);
  void set_local_euler(Vec3 degrees) { set_local_rotation(Quat::euler(degrees)); }
  void set_local_scale(Vec3 s);

  Vec3 position() const;  // world
  Quat rotation() const;  // world
  Vec3 euler() const { return rotation().to_euler(); }
  Vec3 lossy_scale() const;
  void set_position(Vec3 p);
  void set_rotation(Quat q);
  void set_euler(Vec3 degrees) { set_rotation(Quat::euler(degrees)); }

  Vec3 forward() const { return rotation().forward(); }
  Vec3 up() const { return rotation().up(); }
  Vec3 right() const { return rotation().right(); }
  // Turns about the object's own axis (local space), in degrees.
  void rotate_local(Vec3 axis, float degrees);

  // Maps points between this object's space and world space.
  Vec3 to_world(Vec3 local_point) const;
  Vec3 to_local(Vec3 world_point) const;

  SceneObject* parent() const { return parent_; }
  // Re-parents; keep_world keeps the world pose (the usual case).
  void set_parent(SceneObject* parent, bool keep_world = true);
  int child_count() const { return static_cast<int>(children_.size()); }
  SceneObject* child(int i) const;
  const std::vector<SceneObject*>& children() const { return children_; }
  bool is_descendant_of(const SceneObject& other) const;

  // Bumped by every change of the own pose (physics uses it to notice teleports).
  std::uint64_t change_count() const { return change_count_; }

  // Where the object is drawn: its world pose carried by the drawn shift of the nearest object at or above it that
  // has one. Game logic reads position() and rotation(); the renderer and the follow camera read these.
  // NOTE: the physics gives every body's object a drawn shift each frame, from its pose at the last physics step
  // to the pose between the last two steps that the frame's time stands at, so that a body drawn at 60 frames a
  // second over 50 steps moves evenly; the shift does not count as a change of pose.
  Vec3 drawn_position() const;
  Quat drawn_rotation() const;
  // The drawn pose is `turn` applied to the world pose, then moved by `shift` (both in world space).
  void set_drawn_shift(Vec3 shift, Quat turn);
  void clear_drawn_shift() { has_drawn_shift_ = false; }

 private:
  friend class World;
  void touch();
  SceneObject& owner_;
  Vec3 local_position_{};
  Quat local_rotation_{};
  Vec3 local_scale_{1, 1, 1};
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  std::uint64_t change_count_ = 0;
  // The drawn shift, for this object and those below it that have none of their own.
  const Transform* drawn_source() const;
  Vec3 drawn_shift_{};
  Quat drawn_turn_{};
  bool has_drawn_shift_ = false;
};

class SceneObject {
 public:
  SceneObject(World& world, ObjectId id, std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  World& world() const { return world_; }
  ObjectId id() const { return id_; }

  const std::string& name() const { return name_; }
  void set_name(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string t) { tag_ = std::move(t); }
  bool compare_tag(std::string_view t) const { return tag_ == t; }

  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  // Takes effect at once: hooks of the subtree run before this returns.
  void set_active(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  SceneObject* parent() const { return transform_.parent(); }
  SceneObject* child(int i) const { return transform_.child(i); }
  int child_count() const { return transform_.child_count(); }
  // First direct child with this name, or nullptr.
  SceneObject* find_child(std::string_view name) const;
  // A descendant by "Child/Grandchild", or nullptr.
  SceneObject* find_descendant(std::string_view path) const;
  // Child i / the parent; a missing one throws MissingReference naming this object,
  // which the frame loop logs like any missing scene reference.
  SceneObject& require_child(int i) const;
  SceneObject& require_parent() const;
  // Path from the scene root, "Root/Child/Child".
  std::string path() const;

  template <class T, class... Args>
  T& add_component(Args&&... args);
  Behaviour& add_component(std::unique_ptr<Behaviour> b);
  template <class T>
  T* get_component() const;
  template <class T>
  std::vector<T*> get_components() const;
  // Searches this object and its descendants, depth first.
  template <class T>
  T* get_component_in_children(bool include_inactive = false) const;
  // The first component of type T; a missing one throws MissingReference naming this object.
  template <class T>
  T& require_component() const;
  const std::vector<std::unique_ptr<Behaviour>>& components() const { return components_; }

  bool kept_across_loads() const { return kept_; }
  bool destroy_pending() const { return destroy_pending_; }
  bool awake() const { return awake_; }

 private:
  friend class World;
  friend class Transform;
  World& world_;
  ObjectId id_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool active_self_ = true;
  bool active_in_hierarchy_ = true;
  bool awake_ = false;  // part of the live scene: hooks run
  bool kept_ = false;
  bool destroy_pending_ = false;
  bool gone_ = false;  // its destroy hooks have run
  Transform transform_;
  std::vector<std::unique_ptr<Behaviour>> components_;
};

}  // namespace furrow
