// An animator: float and bool parameters that figures' animations follow.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/core/Behaviour.h"

namespace furrow {

class Animator : public Behaviour {
  FURROW_BEHAVIOUR(Animator)

 public:
  std::string controller;  // the animation set the figure plays ("walk", "unload"...)

  // Parameters a figure never set read as 0 / false.
  void set_float(std::string_view name, float v);
  float get_float(std::string_view name) const;
  void set_bool(std::string_view name, bool v);
  bool get_bool(std::string_view name) const;

 private:
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, bool, std::less<>> bools_;
};

}  // namespace furrow
