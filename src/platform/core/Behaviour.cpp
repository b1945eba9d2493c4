/*
 * Carries a component's time, routine and delayed-call requests to its object's world, and turns
 * empty references into MissingReference exceptions. world() goes through the object pointer, so
 * the calls that reach it need a component already attached to an object; set_enabled checks for
 * that itself.
 */
#include "platform/core/Behaviour.h"

#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"

namespace furrow {

Behaviour::~Behaviour() = default;

const Time& Behaviour::time() const { return world().time(); }

void Behaviour::set_enabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Before the component is attached there is no world to tell, so just the flag changes.
  if (object_) world().behaviour_enabled_changed(*this);
}

RoutineHandle Behaviour::start_routine(Routine routine) { return world().start_routine(*this, std::move(routine)); }

void Behaviour::stop_routine(RoutineHandle handle) {
  if (handle) world().stop_routine(handle);
}

void Behaviour::stop_all_routines() { world().stop_routines_of(*this); }

void Behaviour::call_later(std::string_view operation, float delay) {
  const OperationInfo* op = type().find_operation(operation);
  // The name is looked up now, not when the delay ends, so a misspelt one is logged at once and
  // nothing is scheduled.
  if (!op) {
    log_error("CALL", type().name + " on '" + object().path() + "' has no operation '" + std::string(operation) + "'");
    return;
  }
  world().call_later(*this, *op, {}, delay);
}

// ---- references ----

ObjectRef::ObjectRef(SceneObject* obj) : id_(obj ? obj->id() : ObjectId{}) {}

SceneObject& ObjectRef::require() const {
  SceneObject* o = get();
  if (!o) throw_missing(field_, "object");
  return *o;
}

void throw_missing_component(const SceneObject& obj, const TypeInfo& type) {
  throw MissingReference("'" + obj.path() + "' has no " + type.name);
}

void throw_missing(const char* field, const char* what) {
  std::string msg =
      field ? "field '" + std::string(field) + "' has no " + what : std::string("a reference has no ") + what;
  throw MissingReference(msg);
}

}  // namespace furrow
