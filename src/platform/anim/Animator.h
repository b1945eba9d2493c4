// An animator: float and bool parameters that figures' animations follow.
#pragma once

#include <map>
#include <string>

#include "platform/core/Behaviour.h"

namespace furrow {

class Animator : public Behaviour {
  FURROW_BEHAVIOUR(Animator)

 public:
  std::string controller;  // the animation set the figure plays ("walk", "unload"...)

  void set_float(const std::string& name, float v) { floats_[name] = v; }
  float get_float(const std::string& name) const;
  void set_bool(const std::string& name, bool v) { bools_[name] = v; }
  bool get_bool(const std::string& name) const;

 private:
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, bool, std::less<>> bools_;
};

}  // namespace furrow
