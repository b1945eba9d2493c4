// Behaviours of the benchmark scenes (bench/scenes/): work shaped like a busy farm
// level, so that a scene of them measures the engine, not a special case.
#pragma once

#include "platform/core/Behaviour.h"

namespace furrow {

// Polls a counter against a target and a state field every frame, and runs a repeating timed routine.
class BenchPoller : public Behaviour {
  FURROW_BEHAVIOUR(BenchPoller)

 public:
  int counter = 0;
  int target = 100;
  bool state = false;
  float period = 0.5f;
  int ticks = 0;

 protected:
  void on_start() override;
  void on_update() override;

 private:
  Routine tick();
};

// Drives its body back and forth along x at a speed (on the floor or floating), counting the trigger volumes it enters.
class BenchShuttle : public Behaviour {
  FURROW_BEHAVIOUR(BenchShuttle)

 public:
  float speed = 20.0f;
  float half_range = 100.0f;  // turns at centre.x +- half_range
  int enters = 0;
  static inline int total_enters = 0;  // every shuttle of the run, for --stats

 protected:
  void on_start() override;
  void on_physics_step() override;
  void on_trigger_enter(SceneObject& other) override;

 private:
  float direction_ = 1.0f;
  float centre_ = 0.0f;
};

// Kicks its body upward every `period` seconds so that it keeps falling and sliding.
class BenchKicker : public Behaviour {
  FURROW_BEHAVIOUR(BenchKicker)

 public:
  float period = 2.0f;
  float impulse = 6.0f;  // m/s upward, with a little sideways

 protected:
  void on_start() override;

 private:
  Routine kick();
};

void register_bench_types();

}  // namespace furrow
