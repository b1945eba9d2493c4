// A button: bound, in the scene file, to operations of behaviours by name,
// each with an optional int, float, string or object argument.
//
//   {"class": "Button", "on_click": [{"target": "Menu", "operation": "OnClickLevel", "int": 3}]}
//
// "component" names the class on the target when more than one has the operation.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Reflection.h"

namespace furrow {

struct ButtonBinding {
  ObjectRef target;
  std::string component;  // class name; empty: the first component that has the operation
  std::string operation;
  OpArg arg;
  // The behaviour and operation this binding reaches, or {nullptr, nullptr}.
  std::pair<Behaviour*, const OperationInfo*> find() const;
};

class Button : public Behaviour {
  FURROW_BEHAVIOUR(Button)

 public:
  bool interactable = true;
  std::vector<ButtonBinding> on_click;
  // A game controller's button that presses this one too ("start", "a"...; see Gamepad.h), or empty.
  std::string pad_button;

  // A player's press: does nothing (false) unless the button is active, enabled and interactable.
  bool press();
  // Whether a press would reach the bindings now.
  bool can_press() const { return active_and_enabled() && interactable; }
  void check_loaded(const std::function<void(const std::string&)>& error) const override;
};

}  // namespace furrow
