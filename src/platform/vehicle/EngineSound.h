// A vehicle's engine, heard: keeps the looping AudioSource on the vehicle's object
// playing while the object is active, and sets its pitch and volume each frame from
// the VehicleController beside it: from idle_pitch standing to top_pitch at the
// controller's max_speed (either way), revved up by rev_pitch at full throttle, and
// from idle_volume at idle to full_volume at full throttle or top speed.
#pragma once

#include "platform/core/Behaviour.h"

namespace furrow {

class AudioSource;
class VehicleController;

class EngineSound : public Behaviour {
  FURROW_BEHAVIOUR(EngineSound)

 public:
  float idle_pitch = 0.8f;
  float top_pitch = 2.0f;
  float rev_pitch = 0.25f;
  float idle_volume = 0.45f;
  float full_volume = 1.0f;

  // What the engine sounds like for a speed (m/s, either way) and throttle (0..1).
  float pitch_at(float speed, float max_speed, float throttle) const;
  float volume_at(float speed, float max_speed, float throttle) const;

 protected:
  void on_start() override;
  void on_update() override;

 private:
  AudioSource* source_ = nullptr;
  VehicleController* vehicle_ = nullptr;
  bool failed_ = false;
};

}  // namespace furrow
