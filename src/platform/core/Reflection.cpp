/*
 * Looks up reflected fields, operations and types by name, and turns unset references into lines
 * of text. The look-ups inside a type scan its vectors in order and give the first match, while
 * the registry is one map shared by the whole program. It stores bare pointers, so each registered
 * TypeInfo must outlive it.
 */
#include "platform/core/Reflection.h"

#include <cassert>

#include "platform/core/Behaviour.h"

namespace furrow {

const char* arg_kind_name(ArgKind k) {
  switch (k) {
    case ArgKind::None: return "none";
    case ArgKind::Int: return "int";
    case ArgKind::Float: return "float";
    case ArgKind::String: return "string";
    case ArgKind::Object: return "object";
  }
  return "?";
}

const FieldInfo* TypeInfo::find_field(std::string_view n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OperationInfo* TypeInfo::find_operation(std::string_view n) const {
  for (const auto& o : operations)
    if (o.name == n) return &o;
  return nullptr;
}

std::vector<std::string> unset_references(void* instance, const FieldInfo& field) {
  std::vector<bool> set;
  // Arrays and records are flattened in visiting order, so an index counts references, not
  // elements. With two references in each record, "[2]" is the first reference of the second
  // record.
  if (field.visit_refs) field.visit_refs(instance, [&](const char*, const ObjectRef& r) { set.push_back(bool(r)); });
  if (set.empty()) return {field.name + ": is empty"};
  std::vector<std::string> out;
  for (std::size_t i = 0; i < set.size(); ++i)
    if (!set[i]) out.push_back(field.name + (set.size() > 1 ? "[" + std::to_string(i) + "]" : "") + ": is not set");
  return out;
}

std::vector<std::string> unset_required_fields(Behaviour& b) {
  std::vector<std::string> out;
  for (const FieldInfo& f : b.type().fields)
    if (f.required)
      for (std::string& line : unset_references(&b, f)) out.push_back(std::move(line));
  return out;
}

void TypeRegistry::add(const TypeInfo& info) {
  // The first entry for a name stays. Adding the same TypeInfo again changes nothing, but a
  // different one under that name trips the assert.
  auto [it, inserted] = types_.emplace(info.name, &info);
  assert((inserted || it->second == &info) && "Two classes share a name: rename one of them!");
  (void)it;
  (void)inserted;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
  std::vector<const TypeInfo*> out;
  for (const auto& [n, t] : types_) out.push_back(t);
  return out;
}

TypeRegistry& types() {
  static TypeRegistry registry;
  return registry;
}

}  // namespace furrow
