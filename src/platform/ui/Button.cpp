/*
 * Loads a button's bindings from JSON, checks them and runs them on a press. The codec turns each
 * on_click record into a ButtonBinding, whose argument is a variant holding at most one value.
 * ButtonBinding::find looks up the behaviour and operation by name; check_loaded uses it to report
 * bindings that can't work, and press uses it again to invoke them in list order.
 */
#include "platform/ui/Button.h"

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/ui/Widgets.h"

namespace furrow {

using nlohmann::json;

template <>
struct FieldCodec<ButtonBinding> {
  static constexpr FieldKind kind = FieldKind::Record;
  static void load(ButtonBinding& out, const json& j, LoadSink& sink) {
    if (!j.is_object()) {
      sink.error("a binding is {\"target\": path, \"operation\": name, and one of int, float, string, object}");
      return;
    }
    // Counts the argument keys, since each one overwrites out.arg and a second would otherwise go
    // unnoticed.
    int args = 0;
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      // Adds the key to the sink's path for errors reported while its value loads; the pop at the
      // end of the loop body must match it.
      sink.push("." + k);
      if (k == "target") FieldCodec<ObjectRef>::load(out.target, *it, sink);
      else if (k == "component") FieldCodec<std::string>::load(out.component, *it, sink);
      else if (k == "operation") FieldCodec<std::string>::load(out.operation, *it, sink);
      else if (k == "int") {
        int v = 0;
        FieldCodec<int>::load(v, *it, sink);
        out.arg = v;
        ++args;
      } else if (k == "float") {
        float v = 0;
        FieldCodec<float>::load(v, *it, sink);
        out.arg = v;
        ++args;
      } else if (k == "string") {
        std::string v;
        FieldCodec<std::string>::load(v, *it, sink);
        out.arg = v;
        ++args;
      } else if (k == "object") {
        // Puts an ObjectRef into the variant first, because std::get throws when another
        // alternative is held.
        out.arg = ObjectRef();
        FieldCodec<ObjectRef>::load(std::get<ObjectRef>(out.arg), *it, sink);
        ++args;
      } else {
        sink.error("unknown key");
      }
      sink.pop();
    }
    if (out.operation.empty()) sink.error("a binding needs an \"operation\"");
    if (args > 1) sink.error("a binding takes at most one argument");
  }
};

void Button::reflect(Reflector<Button>& r) {
  r.field("interactable", &Button::interactable)
      .field("on_click", &Button::on_click)
      .field("pad_button", &Button::pad_button);
}
FURROW_IMPLEMENT(Button)

std::pair<Behaviour*, const OperationInfo*> ButtonBinding::find() const {
  // Components are tried in the object's order and the first with the operation wins; a class name
  // in the binding narrows the search to that class.
  SceneObject* t = target.get();
  if (!t) return {nullptr, nullptr};
  for (const auto& c : t->components()) {
    if (!component.empty() && c->type().name != component) continue;
    if (const OperationInfo* op = c->type().find_operation(operation)) return {c.get(), op};
  }
  return {nullptr, nullptr};
}

static ArgKind kind_of(const OpArg& a) {
  // The numbers are positions in OpArg's variant, so reordering its alternatives means changing
  // these cases too.
  switch (a.index()) {
    case 1: return ArgKind::Int;
    case 2: return ArgKind::Float;
    case 3: return ArgKind::String;
    case 4: return ArgKind::Object;
    default: return ArgKind::None;
  }
}

void Button::check_loaded(const std::function<void(const std::string&)>& error) const {
  for (std::size_t i = 0; i < on_click.size(); ++i) {
    const ButtonBinding& b = on_click[i];
    std::string at = "on_click[" + std::to_string(i) + "]: ";
    if (!b.target) {
      error(at + "no target");
      continue;
    }
    const OperationInfo* op = b.find().second;
    if (!op) {
      error(at + "'" + b.target->path() + "' has no " + (b.component.empty() ? "" : b.component + " with an ") +
            "operation '" + b.operation + "'");
      continue;
    }
    ArgKind given = kind_of(b.arg);
    // An int is accepted where a float is expected, so "int": 3 suits a Float operation, but
    // "float": 3 doesn't suit an Int one. A missing or surplus argument is also a mismatch.
    bool fits = given == op->arg || (op->arg == ArgKind::Float && given == ArgKind::Int);
    if (!fits)
      error(at + "operation '" + b.operation + "' takes " + arg_kind_name(op->arg) + ", the binding gives " +
            arg_kind_name(given));
  }
}

bool Button::press() {
  if (!can_press()) return false;
  // The nearest canvas upwards that has a click sound supplies it; canvases without one are passed
  // over.
  for (SceneObject* o = &object(); o; o = o->parent())
    if (const Canvas* c = o->get_component<Canvas>(); c && c->click_sound) {
      AudioSource::play(c->click_sound);
      break;
    }
  // can_press was asked once, before this loop, so an operation that turns interactable off
  // doesn't stop the bindings after it. A binding that finds nothing is logged and skipped, and
  // the press still returns true.
  for (const ButtonBinding& b : on_click) {
    // Plain variables: clang 14 cannot capture structured bindings in the lambda below.
    const auto found = b.find();
    Behaviour* behaviour = found.first;
    const OperationInfo* op = found.second;
    if (!op) {
      log_error("UI", "button '" + object().path() + "': nothing answers '" + b.operation + "'");
      continue;
    }
    world().guarded(*behaviour, op->name.c_str(), [&] { op->invoke(*behaviour, b.arg); });
  }
  return true;
}

}  // namespace furrow
