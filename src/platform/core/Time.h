// Frame time. Scaled time drives play, routines, delayed calls, tweens and
// physics; play is frozen by a tiny time scale, never by special cases.
#pragma once

#include <cstdint>

namespace furrow {

struct Time {
  float time_scale = 1.0f;
  float delta = 0;           // scaled seconds of this frame (the fixed step inside physics steps)
  float unscaled_delta = 0;  // real seconds of this frame
  double time = 0;           // scaled seconds since the world began
  double unscaled_time = 0;
  float fixed_delta = 0.02f;  // scaled seconds per physics step
  double fixed_accumulator = 0;
  int max_steps_per_frame = 8;  // a slow frame runs at most this many physics steps
  std::uint64_t frame = 0;      // frames completed
  bool in_physics_step = false;
};

// How far the frame's time stands from the last physics step towards the next, 0..1: what is drawn between steps
// is drawn this share of the way from the pose before the last step to the pose after it.
inline float step_share(const Time& t) {
  if (t.fixed_delta <= 0) return 1.0f;
  const double share = t.fixed_accumulator / t.fixed_delta;
  return share < 0 ? 0.0f : share > 1 ? 1.0f : static_cast<float>(share);
}

// NOTE: headless runs use this fixed frame time so that runs repeat exactly.
constexpr float kHeadlessFrameTime = 1.0f / 60.0f;

}  // namespace furrow
