// Reflection: each behaviour or record declares its fields and operations once
// (name -> member). Scene loading, button bindings, delayed calls and the
// content checker all go through it. Look-ups return nullptr when missing.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Ref.h"

namespace furrow {

class Behaviour;
class SceneObject;
class LoadSink;

// The argument a button or a delayed call passes to an operation.
using OpArg = std::variant<std::monostate, int, float, std::string, ObjectRef>;
enum class ArgKind { None, Int, Float, String, Object };
const char* arg_kind_name(ArgKind k);

// What a field holds, for tools that walk scenes (the content checker).
enum class FieldKind { Value, ObjectRef, ComponentRef, Template, Record, Array };

// Marks a reference field that a scene must set: `r.field("failedpanel", &T::failedpanel, Required)`
// where the class's code dereferences the field without a test. The scene loader warns about a
// required field left without an object, and `furrow check` reports it.
struct RequiredField {};
inline constexpr RequiredField Required{};

struct FieldInfo {
  std::string name;
  FieldKind kind = FieldKind::Value;
  bool required = false;
  // Sets the field of `instance` from a scene-file value; reports problems to the sink.
  std::function<void(void* instance, const nlohmann::json& value, LoadSink& sink)> load;
  // Calls `visit` for every object reference the field holds (arrays and records included).
  std::function<void(void* instance, const std::function<void(const char* name, const ObjectRef&)>& visit)> visit_refs;
  // Gives every reference the field holds `name` (a stable string) for its error messages.
  std::function<void(void* instance, const char* name)> name_refs;
};

struct OperationInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Behaviour& self, const OpArg& arg)> invoke;
};

struct TypeInfo {
  std::string name;
  std::function<std::unique_ptr<Behaviour>()> create;  // empty for records
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;
  // Names every reference field of a new instance after its field, so that dereferencing one
  // that the scene never set still names the field. Empty for records; does nothing for an
  // instance of another class.
  std::function<void(Behaviour&)> name_refs;

  const FieldInfo* find_field(std::string_view n) const;
  const OperationInfo* find_operation(std::string_view n) const;  // case-sensitive
};

// What is wrong with one reference field of `instance` for a class that needs it, one line per
// fault with the field's name: "Missions: is empty", "Missions[2]: is not set", "cam1: is not set" (an index only where
// the field holds more than one reference).
std::vector<std::string> unset_references(void* instance, const FieldInfo& field);
// The same for every field `b`'s class marks `Required`.
std::vector<std::string> unset_required_fields(Behaviour& b);

// Every class that scene files may name.
class TypeRegistry {
 public:
  void add(const TypeInfo& info);
  const TypeInfo* find(std::string_view name) const;
  std::vector<const TypeInfo*> all() const;

 private:
  std::map<std::string, const TypeInfo*, std::less<>> types_;
};

TypeRegistry& types();

}  // namespace furrow
