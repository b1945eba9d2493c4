/*
 * Loads JSON values into typed fields and translates enum members between names and numbers.
 * load_record_fields finds the field for each key of an object and lets that field's loader write
 * into the instance; load_array does the same by index. Both push a path step on the sink before
 * loading a value and pop it afterwards, so a nested error is raised while its path is in place.
 * Values of the wrong kind are reported to the sink and loading goes on with the next one.
 */
#include "platform/core/Reflect.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace furrow {

using nlohmann::json;

const std::string* EnumTable::name_of(int value) const {
  // When two members share a number, the first in the table gives the name. The pointer leads into
  // the table, so it holds only while members is unchanged.
  for (const auto& [n, v] : members)
    if (v == value) return &n;
  return nullptr;
}

const int* EnumTable::value_of(std::string_view member) const {
  for (const auto& [n, v] : members)
    if (n == member) return &v;
  return nullptr;
}

// On a mismatch out keeps the value it had, as in the number, string and Vec3 loaders below.
void FieldCodec<bool>::load(bool& out, const json& j, LoadSink& sink) {
  if (j.is_boolean()) out = j.get<bool>();
  else sink.error("expected true or false, got " + j.dump());
}

void FieldCodec<int>::load(int& out, const json& j, LoadSink& sink) {
  if (j.is_number_integer()) {
    // Read as 64 bits so the range test sees the full number: 3000000000 is reported instead of
    // wrapping to a negative int.
    auto v = j.get<std::int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
      sink.error("integer " + j.dump() + " does not fit 32 bits");
      return;
    }
    out = static_cast<int>(v);
  } else if (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>() &&
             std::fabs(j.get<double>()) < 2147483647.0) {
    // A whole number written as a float is accepted, so 3.0 loads as 3 while 3.5 is refused. The
    // size test has to precede this cast, since converting a double outside the range of int is
    // undefined.
    out = static_cast<int>(j.get<double>());
  } else {
    sink.error("expected an integer, got " + j.dump());
  }
}

bool json_fits_float(const json& j) {
  // Compared as double, because 1e39 is a valid double but beyond the largest float, about 3.4e38.
  return j.is_number() && std::fabs(j.get<double>()) <= static_cast<double>(std::numeric_limits<float>::max());
}

void FieldCodec<float>::load(float& out, const json& j, LoadSink& sink) {
  if (json_fits_float(j)) out = j.get<float>();
  else if (j.is_number()) sink.error("the number " + j.dump() + " is too large for this field");
  else sink.error("expected a number, got " + j.dump());
}

void FieldCodec<double>::load(double& out, const json& j, LoadSink& sink) {
  if (j.is_number()) out = j.get<double>();
  else sink.error("expected a number, got " + j.dump());
}

void FieldCodec<std::string>::load(std::string& out, const json& j, LoadSink& sink) {
  if (j.is_string()) out = j.get<std::string>();
  else sink.error("expected a string, got " + j.dump());
}

void FieldCodec<Vec3>::load(Vec3& out, const json& j, LoadSink& sink) {
  // The array and size tests must come first: indexing a const json array past its end is
  // undefined.
  if (j.is_array() && j.size() == 3 && json_fits_float(j[0]) && json_fits_float(j[1]) && json_fits_float(j[2])) {
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
  } else if (j.is_array() && j.size() == 3 && j[0].is_number() && j[1].is_number() && j[2].is_number()) {
    sink.error("a number of " + j.dump() + " is too large for this field");
  } else {
    sink.error("expected [x, y, z], got " + j.dump());
  }
}

const std::string* json_path_string(const json& j, LoadSink& sink) {
  // Null means unset and raises no error. Callers get nullptr for both null and a bad value, and
  // the bad one has been reported by then. A returned pointer leads into j and lasts no longer
  // than it.
  if (j.is_null()) return nullptr;
  if (!j.is_string() || j.get_ref<const std::string&>().empty()) {
    sink.error("expected an object path or null, got " + j.dump());
    return nullptr;
  }
  return &j.get_ref<const std::string&>();
}

void FieldCodec<ObjectRef>::load(ObjectRef& out, const json& j, LoadSink& sink) {
  // This clears the target but not a field name it already has, because ObjectRef's assignment
  // keeps that.
  out = ObjectRef();
  if (const char* name = sink.field_name()) out.set_field_name(name);  // kept even when unset
  const std::string* path = json_path_string(j, sink);
  if (!path) return;
  // The callback writes through this address when the sink resolves the path, so out must not move
  // or be destroyed before then.
  ObjectRef* target = &out;
  sink.defer_ref(
      *path,
      [target, field = sink.field_name()](SceneObject& obj) {
        *target = ObjectRef(obj);
        target->set_field_name(field);
        return true;
      },
      "object");
}

void FieldCodec<TemplateRef>::load(TemplateRef& out, const json& j, LoadSink& sink) {
  // Reset first, so null or a value of the wrong kind leaves an empty reference rather than the
  // earlier one.
  out = TemplateRef();
  if (j.is_null()) return;
  if (!j.is_string()) {
    sink.error("expected a template name, got " + j.dump());
    return;
  }
  out.name = j.get<std::string>();
  out.doc = sink.load_template(out.name);
}

void load_enum(int& out, const EnumTable& table, const json& j, LoadSink& sink) {
  if (j.is_string()) {
    if (const int* v = table.value_of(j.get_ref<const std::string&>())) {
      out = *v;
      return;
    }
    std::string known;
    for (const auto& [n, v] : table.members) known += (known.empty() ? "" : ", ") + n;
    sink.error("'" + j.get<std::string>() + "' is not a member of " + table.name + " (" + known + ")");
  } else if (j.is_number_integer()) {
    // Stored values outside the members are kept, as an editor would keep them.
    out = j.get<int>();
  } else {
    sink.error("expected a member name of " + table.name + ", got " + j.dump());
  }
}

void load_array(const json& j, LoadSink& sink, const std::function<void(std::size_t)>& resize,
                const std::function<void(std::size_t, const json&)>& load_element) {
  if (!j.is_array()) {
    sink.error("expected an array, got " + std::string(j.type_name()));
    return;
  }
  // Sized in full before the first element loads: a reference element hands its address to
  // defer_ref, and growing the list later could move it.
  resize(j.size());
  for (std::size_t i = 0; i < j.size(); ++i) {
    sink.push("[" + std::to_string(i) + "]");
    load_element(i, j[i]);
    sink.pop();
  }
}

void load_record_fields(void* instance, const TypeInfo& type, const json& j, LoadSink& sink) {
  if (!j.is_object()) {
    sink.error("expected an object for a " + type.name + ", got " + std::string(j.type_name()));
    return;
  }
  // Driven by the keys present in the JSON, so a field without a key keeps the value it had. An
  // unknown key is reported and the remaining keys still load.
  for (auto it = j.begin(); it != j.end(); ++it) {
    const FieldInfo* f = type.find_field(it.key());
    sink.push("." + it.key());
    if (!f) sink.error("no field '" + it.key() + "' in " + type.name);
    else f->load(instance, it.value(), sink);
    sink.pop();
  }
}

}  // namespace furrow
