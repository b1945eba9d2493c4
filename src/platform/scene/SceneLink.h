// A button target that switches to a scene of the build order by name, for
// scenes that the game's code never names (the bus route from the main menu):
//
//   {"class": "SceneLink", "scene": "BusRoute"}
//   {"class": "Button", "on_click": [{"target": "./", "operation": "load"}]}
#pragma once

#include <string>

#include "platform/core/Behaviour.h"

namespace furrow {

class SceneLink : public Behaviour {
  FURROW_BEHAVIOUR(SceneLink)

 public:
  std::string scene;  // a name of the build order

  // Switches to the scene at the end of this frame; a name outside the build order is logged and changes nothing.
  void load();

  void check_loaded(const std::function<void(const std::string&)>& error) const override;
};

}  // namespace furrow
