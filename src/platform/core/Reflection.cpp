#include "platform/core/Reflection.h"

#include <cassert>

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

void TypeRegistry::add(const TypeInfo& info) {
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
