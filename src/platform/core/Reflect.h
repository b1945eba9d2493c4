// The declarative side of reflection, included by the .cpp of each class:
//   void Tractor::reflect(Reflector<Tractor>& r) {
//     r.field("speed", &Tractor::speed).operation("OnClickPlay", &Tractor::OnClickPlay);
//   }
//   FURROW_IMPLEMENT(Tractor)
// Field types are read from scene files by FieldCodec<T>; other facilities add
// their own codecs (pictures, sound clips) by specialising it. Every class's
// source includes this file, so it names JSON values without reading them: the
// code that looks inside a value is in Reflect.cpp (and the codecs' own sources).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace furrow {

// Where a field loader reports errors and leaves references to resolve later.
class LoadSink {
 public:
  virtual ~LoadSink() = default;
  // An error about the field being loaded (the sink adds file, object and field).
  virtual void error(const std::string& reason) = 0;
  // Resolves `path` once the whole scene exists; `bind` returns false when the
  // object lacks what the field needs (then `expected` is named in the error).
  virtual void defer_ref(const std::string& path, std::function<bool(SceneObject&)> bind, std::string expected) = 0;
  // Reads a template file by name; nullptr (after an error) when it cannot.
  virtual std::shared_ptr<const nlohmann::json> load_template(const std::string& name) = 0;
  // Nesting for messages: "missionsList[3].time".
  virtual void push(const std::string& segment) = 0;
  virtual void pop() = 0;
  // The field being loaded (a stable string, kept by references for their messages).
  virtual const char* field_name() const = 0;
};

// A template file (the promo panel, a bus) that can be copied into the scene.
struct TemplateRef {
  std::string name;
  std::shared_ptr<const nlohmann::json> doc;
  explicit operator bool() const { return doc != nullptr; }
};

struct EnumTable {
  std::string name;
  std::vector<std::pair<std::string, int>> members;
  const std::string* name_of(int value) const;
  const int* value_of(std::string_view member) const;
};

// Specialise with `static const EnumTable& table();` for each enum a scene may set.
template <class E>
struct EnumTraits;

template <class T>
concept Record = requires(Reflector<T>& r) {
  T::reflect(r);
  T::static_type();
}
&&!std::is_base_of_v<Behaviour, T>;

template <class T>
struct FieldCodec;

// NOLINTBEGIN(bugprone-macro-parentheses): `T` is a type
#define FURROW_VALUE_CODEC(T)                                          \
  template <>                                                          \
  struct FieldCodec<T> {                                               \
    static constexpr FieldKind kind = FieldKind::Value;                \
    static void load(T& out, const nlohmann::json& j, LoadSink& sink); \
  };
// NOLINTEND(bugprone-macro-parentheses)
FURROW_VALUE_CODEC(bool)
FURROW_VALUE_CODEC(int)
FURROW_VALUE_CODEC(float)
FURROW_VALUE_CODEC(double)
FURROW_VALUE_CODEC(std::string)
FURROW_VALUE_CODEC(Vec3)
#undef FURROW_VALUE_CODEC

template <>
struct FieldCodec<ObjectRef> {
  static constexpr FieldKind kind = FieldKind::ObjectRef;
  static void load(ObjectRef& out, const nlohmann::json& j, LoadSink& sink);
};

template <>
struct FieldCodec<TemplateRef> {
  static constexpr FieldKind kind = FieldKind::Template;
  static void load(TemplateRef& out, const nlohmann::json& j, LoadSink& sink);
};

const std::string* json_path_string(const nlohmann::json& j, LoadSink& sink);

// A JSON number a float can hold (beyond that range a scene value would become infinity).
bool json_fits_float(const nlohmann::json& j);

template <class C>
struct FieldCodec<Ref<C>> {
  static constexpr FieldKind kind = FieldKind::ComponentRef;
  static void load(Ref<C>& out, const nlohmann::json& j, LoadSink& sink) {
    out = Ref<C>();
    if (const char* name = sink.field_name()) out.set_field_name(name);  // kept even when unset
    const std::string* path = json_path_string(j, sink);
    if (!path) return;
    Ref<C>* target = &out;
    sink.defer_ref(
        *path,
        [target, field = sink.field_name()](SceneObject& obj) {
          C* c = obj.get_component<C>();
          if (!c) return false;
          *target = Ref<C>(c);
          target->set_field_name(field);
          return true;
        },
        C::static_type().name);
  }
};

void load_enum(int& out, const EnumTable& table, const nlohmann::json& j, LoadSink& sink);

template <class E>
requires std::is_enum_v<E>
struct FieldCodec<E> {
  static constexpr FieldKind kind = FieldKind::Value;
  static void load(E& out, const nlohmann::json& j, LoadSink& sink) {
    int v = static_cast<int>(out);
    load_enum(v, EnumTraits<E>::table(), j, sink);
    out = static_cast<E>(v);
  }
};

template <class T>
void visit_field_refs(const T& value, const char* name,
                      const std::function<void(const char*, const ObjectRef&)>& visit);

// Reads the fields of a JSON object into `instance`, a `type`; an unknown name is an error.
void load_record_fields(void* instance, const TypeInfo& type, const nlohmann::json& j, LoadSink& sink);

// Reads a record's fields (defined below, once TypeInfo is complete).
template <class R>
void load_record(R& out, const nlohmann::json& j, LoadSink& sink);

template <Record R>
struct FieldCodec<R> {
  static constexpr FieldKind kind = FieldKind::Record;
  static void load(R& out, const nlohmann::json& j, LoadSink& sink) { load_record(out, j, sink); }
};

// Reads a JSON array: `resize(n)` once, then `load_element(i, value)` for each element with "[i]"
// pushed on the sink. Not an array: an error, and neither is called.
void load_array(const nlohmann::json& j, LoadSink& sink, const std::function<void(std::size_t)>& resize,
                const std::function<void(std::size_t, const nlohmann::json&)>& load_element);

template <class T>
struct FieldCodec<std::vector<T>> {
  static constexpr FieldKind kind = FieldKind::Array;
  static void load(std::vector<T>& out, const nlohmann::json& j, LoadSink& sink) {
    load_array(
        j, sink,
        [&out](std::size_t n) {
          out.clear();
          out.resize(n);  // sized once: deferred references point into it
        },
        [&out, &sink](std::size_t i, const nlohmann::json& e) { FieldCodec<T>::load(out[i], e, sink); });
  }
};

template <class T>
void visit_field_refs(const T& value, const char* name,
                      const std::function<void(const char*, const ObjectRef&)>& visit) {
  if constexpr (std::is_same_v<T, ObjectRef>) {
    visit(name, value);
  } else if constexpr (requires { value.object_ref(); }) {
    visit(name, value.object_ref());
  } else if constexpr (requires {
                         value.begin();
                         value.end();
                         typename T::value_type;
                       } &&
                       !std::is_same_v<T, std::string>) {
    for (const auto& e : value) visit_field_refs(e, name, visit);
  } else if constexpr (Record<T>) {
    for (const FieldInfo& f : T::static_type().fields)
      if (f.visit_refs) f.visit_refs(const_cast<T*>(&value), visit);
  }
}

// Gives every reference in `value` the field name `name` (arrays and records included).
template <class T>
void name_field_refs(T& value, const char* name) {
  if constexpr (requires { value.set_field_name(name); }) {
    value.set_field_name(name);
  } else if constexpr (requires {
                         value.begin();
                         value.end();
                         typename T::value_type;
                       } &&
                       !std::is_same_v<T, std::string>) {
    for (auto& e : value) name_field_refs(e, name);
  } else if constexpr (Record<T>) {
    for (const FieldInfo& f : T::static_type().fields)
      if (f.name_refs) f.name_refs(&value, name);
  }
}

// Whether a field holds object references, so that a scene can leave it without an object.
template <class T>
constexpr bool holds_refs() {
  if constexpr (requires(T & v) { v.set_field_name(nullptr); }) return true;
  else if constexpr (requires { typename T::value_type; } && !std::is_same_v<T, std::string>)
    return holds_refs<typename T::value_type>();
  else return false;
}

template <class T>
class Reflector {
 public:
  explicit Reflector(TypeInfo& info) : info_(info) {}

  template <class F, class B>
  requires std::is_base_of_v<B, T> Reflector& field(std::string name, F B::*member, RequiredField) {
    static_assert(holds_refs<F>(), "Only a field of object or component references can be Required!");
    field(std::move(name), member);
    info_.fields.back().required = true;
    return *this;
  }

  template <class F, class B>
  requires std::is_base_of_v<B, T> Reflector& field(std::string name, F B::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.kind = FieldCodec<F>::kind;
    f.load = [member](void* inst, const nlohmann::json& j, LoadSink& sink) {
      FieldCodec<F>::load(static_cast<T*>(inst)->*member, j, sink);
    };
    f.visit_refs = [member](void* inst, const std::function<void(const char*, const ObjectRef&)>& visit) {
      visit_field_refs(static_cast<T*>(inst)->*member, nullptr, visit);
    };
    f.name_refs = [member](void* inst, const char* field_name) {
      name_field_refs(static_cast<T*>(inst)->*member, field_name);
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  template <class R, class... A>
  Reflector& operation(std::string name, R (T::*fn)(A...)) {
    static_assert(std::is_base_of_v<Behaviour, T>, "Only behaviours have operations!");
    static_assert(sizeof...(A) <= 1, "Operations take at most one argument!");
    OperationInfo op;
    op.name = std::move(name);
    if constexpr (sizeof...(A) == 0) {
      op.arg = ArgKind::None;
      op.invoke = [fn](Behaviour& self, const OpArg&) { (static_cast<T&>(self).*fn)(); };
    } else {
      using Arg = std::remove_cvref_t<std::tuple_element_t<0, std::tuple<A...>>>;
      op.arg = arg_kind<Arg>();
      op.invoke = [fn](Behaviour& self, const OpArg& arg) { (static_cast<T&>(self).*fn)(convert<Arg>(arg)); };
    }
    info_.operations.push_back(std::move(op));
    return *this;
  }

 private:
  template <class Arg>
  static constexpr ArgKind arg_kind() {
    if constexpr (std::is_same_v<Arg, int>) return ArgKind::Int;
    else if constexpr (std::is_same_v<Arg, float>) return ArgKind::Float;
    else if constexpr (std::is_same_v<Arg, std::string>) return ArgKind::String;
    else if constexpr (std::is_same_v<Arg, ObjectRef>) return ArgKind::Object;
    else static_assert(sizeof(Arg) == 0, "Operation argument must be int, float, string or ObjectRef!");
  }
  template <class Arg>
  static Arg convert(const OpArg& a) {
    if (const Arg* v = std::get_if<Arg>(&a)) return *v;
    if constexpr (std::is_same_v<Arg, float>) {
      if (const int* i = std::get_if<int>(&a)) return static_cast<float>(*i);
    }
    return Arg{};
  }
  TypeInfo& info_;
};

template <class R>
void load_record(R& out, const nlohmann::json& j, LoadSink& sink) {
  load_record_fields(&out, R::static_type(), j, sink);
}

template <class T>
TypeInfo make_type_info(const char* name) {
  TypeInfo info;
  info.name = name;
  if constexpr (std::is_base_of_v<Behaviour, T> && std::is_default_constructible_v<T>) {
    info.create = [] { return std::unique_ptr<Behaviour>(std::make_unique<T>()); };
  }
  if constexpr (std::is_base_of_v<Behaviour, T>) {
    // Run on each new component, once T's type information (and so each field name) is in place.
    info.name_refs = [](Behaviour& b) {
      if (T* self = dynamic_cast<T*>(&b))
        for (const FieldInfo& f : T::static_type().fields) f.name_refs(self, f.name.c_str());
    };
  }
  Reflector<T> r(info);
  T::reflect(r);
  return info;
}

}  // namespace furrow

// Defines static_type() for a class declared with FURROW_BEHAVIOUR or FURROW_RECORD.
#define FURROW_IMPLEMENT(T)                                                 \
  const ::furrow::TypeInfo& T::static_type() {                              \
    static const ::furrow::TypeInfo info = ::furrow::make_type_info<T>(#T); \
    return info;                                                            \
  }
