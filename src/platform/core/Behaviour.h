// Behaviour: a component of a scene object. The frame loop calls its hooks;
// every hook has an empty default. Game classes subclass it, declare their
// fields and operations once in reflect(), and keep the game's own names.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"

namespace furrow {

struct TypeInfo;
struct Time;

class Behaviour {
 public:
  Behaviour() = default;
  virtual ~Behaviour();
  Behaviour(const Behaviour&) = delete;
  Behaviour& operator=(const Behaviour&) = delete;

  virtual const TypeInfo& type() const = 0;

  SceneObject& object() const { return *object_; }
  World& world() const { return object_->world(); }
  Transform& transform() const { return object_->transform(); }
  const Time& time() const;

  bool enabled() const { return enabled_; }
  // Takes effect at once (on_enable / on_disable run before this returns).
  void set_enabled(bool enabled);
  bool active_and_enabled() const { return enabled_ && object_ && object_->active_in_hierarchy() && object_->awake(); }
  bool started() const { return started_; }

  // After a scene or template has loaded and its references are resolved: report
  // data this behaviour cannot work with (a button bound to a missing operation).
  virtual void check_loaded(const std::function<void(const std::string&)>& /*error*/) const {}

  // Runs the routine up to its first wait and keeps it running between frames.
  // It ends when stopped, when it throws, or when this object is destroyed or deactivated.
  RoutineHandle start_routine(Routine routine);
  void stop_routine(RoutineHandle handle);
  void stop_all_routines();
  // Calls an operation of this behaviour by its reflected name after `delay`
  // seconds of scaled time. Names are case-sensitive.
  void call_later(std::string_view operation, float delay);

 protected:
  // NOTE: hooks run only while the object is active in the hierarchy and the
  // behaviour is enabled, except on_create and on_destroy.
  virtual void on_create() {}
  virtual void on_enable() {}
  virtual void on_start() {}
  virtual void on_update() { wants_update_ = false; }
  virtual void on_physics_step() { wants_physics_ = false; }
  virtual void on_trigger_enter(SceneObject& /*other*/) {}
  virtual void on_trigger_exit(SceneObject& /*other*/) {}
  virtual void on_collision_enter(SceneObject& /*other*/) {}
  virtual void on_gui() { wants_gui_ = false; }
  virtual void on_disable() {}
  virtual void on_destroy() {}

 private:
  friend class World;
  friend class SceneObject;
  SceneObject* object_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  int start_slot_ = -1;  // place in the world's start queue, -1 when not queued
  bool destroyed_ = false;
  // Cleared by the default hooks, so the frame loop stops calling hooks a class does not override.
  bool wants_update_ = true;
  bool wants_physics_ = true;
  bool wants_gui_ = true;
  int routine_count_ = 0;
  int list_index_[3] = {-1, -1, -1};  // places in the world's hook lists
};

template <class T, class... Args>
T& SceneObject::add_component(Args&&... args) {
  auto b = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *b;
  add_component(std::move(b));
  return ref;
}

template <class T>
T* SceneObject::get_component() const {
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::get_components() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* SceneObject::get_component_in_children(bool include_inactive) const {
  if (!include_inactive && !active_in_hierarchy_) return nullptr;
  if (T* t = get_component<T>()) return t;
  for (SceneObject* c : transform_.children())
    if (T* t = c->get_component_in_children<T>(include_inactive)) return t;
  return nullptr;
}

[[noreturn]] void throw_missing_component(const SceneObject& obj, const TypeInfo& type);

template <class T>
T& SceneObject::require_component() const {
  if (T* t = get_component<T>()) return *t;
  throw_missing_component(*this, T::static_type());
}

template <class T>
Ref<T>::Ref(T* comp) : object_(comp ? &comp->object() : nullptr), comp_(comp) {}

}  // namespace furrow

// Declares the reflection hooks of a behaviour class; define them with
// FURROW_IMPLEMENT(Class) and a reflect() function in the class's .cpp.
#define FURROW_BEHAVIOUR(T)                                                 \
 public:                                                                    \
  static const ::furrow::TypeInfo& static_type();                           \
  const ::furrow::TypeInfo& type() const override { return static_type(); } \
  static void reflect(::furrow::Reflector<T>& r);

// The same for a plain record edited inside a behaviour (no hooks).
#define FURROW_RECORD(T)                          \
 public:                                          \
  static const ::furrow::TypeInfo& static_type(); \
  static void reflect(::furrow::Reflector<T>& r);

namespace furrow {
template <class T>
class Reflector;
}
