// One level's record as the scene editor keeps it in the mission controller's
// list. The controller takes none of its values: the countdown comes from
// `MissionTime`, the target and the slider from its own per-level table.
#pragma once

#include "platform/core/Reflect.h"

namespace furrow {

class Mission {
  FURROW_RECORD(Mission)

 public:
  int time = 0;
  int targetValue = 0;
  bool isSliderOn = false;
};

}  // namespace furrow
