// Turns a vehicle's wheel objects as it rolls, so that a player sees the tread go round.
#pragma once

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace furrow {

class VehicleController;

// NOTE: the wheels are the objects below this one whose names begin with "Wheel"
// (a model's "WheelFL" nodes, say), found once before the first frame. Each turns
// about its own x axis by the distance this object moved along its forward since the
// last drawn frame, over the wheel's radius (from the model's mesh, else `radius`);
// front wheels ("WheelF...") also turn to the steering of a vehicle controller on this
// object. The windowed renderer turns them as it draws: a headless run moves no wheel,
// so its physics never has poses to compare for them.
class WheelSpin : public Behaviour {
  FURROW_BEHAVIOUR(WheelSpin)

 public:
  float radius = 0.5f;  // metres, for wheels whose size the model does not give

  // Turns the wheels for the distance rolled since the last call (the renderer calls it once a frame).
  void turn();

 protected:
  void on_start() override;

 private:
  struct Wheel {
    ObjectRef object;
    Quat rest;
    float radius = 0.5f;
    float angle = 0;  // degrees rolled
    bool front = false;
  };
  std::vector<Wheel> wheels_;
  const VehicleController* controller_ = nullptr;
  Vec3 last_{};
};

}  // namespace furrow
