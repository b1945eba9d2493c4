// References from one behaviour to an object or a component, as a scene file
// sets them. They test false when unset or when the target was destroyed;
// dereferencing an empty one throws MissingReference, which the frame loop
// reports with the behaviour, its object and the field (each reference field
// is named after its field when its component is added, set by a scene or not).
#pragma once

#include <stdexcept>
#include <string>

#include "platform/core/Ids.h"

namespace furrow {

class SceneObject;
class World;

class MissingReference : public std::runtime_error {
 public:
  explicit MissingReference(const std::string& what) : std::runtime_error(what) {}
};

// Resolves a handle; nullptr when the object or its world is gone.
SceneObject* resolve_object(ObjectId id);

class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(SceneObject* obj);  // NOLINT(google-explicit-constructor): refs are assigned like pointers
  ObjectRef(SceneObject& obj) : ObjectRef(&obj) {}  // NOLINT(google-explicit-constructor)
  ObjectRef(const ObjectRef&) = default;
  // A reference that belongs to a field keeps that field's name whatever code puts in it.
  // NOLINTNEXTLINE(bugprone-unhandled-self-assignment): plain values, assigning itself changes nothing
  ObjectRef& operator=(const ObjectRef& o) {
    id_ = o.id_;
    if (!field_) field_ = o.field_;
    return *this;
  }

  SceneObject* get() const { return resolve_object(id_); }
  explicit operator bool() const { return get() != nullptr; }
  SceneObject& operator*() const { return require(); }
  SceneObject* operator->() const { return &require(); }
  SceneObject& require() const;

  ObjectId id() const { return id_; }
  bool operator==(const ObjectRef& o) const { return id_ == o.id_; }
  bool points_to(const SceneObject* obj) const { return get() == obj && obj != nullptr; }

  // The field this reference was loaded into, for error messages.
  const char* field_name() const { return field_; }
  void set_field_name(const char* f) { field_ = f; }

 private:
  ObjectId id_{};
  const char* field_ = nullptr;
};

[[noreturn]] void throw_missing(const char* field, const char* what);

// Entry i of a list field; a missing one throws MissingReference naming the field
// ("field 'animalfal' has no entry 3").
template <class List>
auto& require_entry(List& list, int i, const char* field) {
  if (i < 0 || static_cast<std::size_t>(i) >= list.size())
    throw MissingReference("field '" + std::string(field) + "' has no entry " + std::to_string(i));
  return list[static_cast<std::size_t>(i)];
}

// A component of type T on some object.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* comp);                 // NOLINT(google-explicit-constructor)
  Ref(T& comp) : Ref(&comp) {}  // NOLINT(google-explicit-constructor)

  T* get() const { return object_.get() ? comp_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  T& operator*() const { return require(); }
  T* operator->() const { return &require(); }
  T& require() const {
    T* c = get();
    if (!c) throw_missing(object_.field_name(), "component");
    return *c;
  }
  SceneObject* object() const { return object_.get(); }
  ObjectRef object_ref() const { return object_; }
  bool operator==(const Ref& o) const { return get() == o.get(); }

  const char* field_name() const { return object_.field_name(); }
  void set_field_name(const char* f) { object_.set_field_name(f); }

 private:
  ObjectRef object_;
  T* comp_ = nullptr;
};

}  // namespace furrow
