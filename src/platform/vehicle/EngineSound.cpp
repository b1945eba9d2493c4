#include "platform/vehicle/EngineSound.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow {

namespace {
constexpr float kStoppedTimeScale = 0.01f;

float share_of_top(float speed, float max_speed) {
  return max_speed > 0 ? std::clamp(std::fabs(speed) / max_speed, 0.0f, 1.0f) : 0.0f;
}
}  // namespace

void EngineSound::reflect(Reflector<EngineSound>& r) {
  r.field("idle_pitch", &EngineSound::idle_pitch)
      .field("top_pitch", &EngineSound::top_pitch)
      .field("rev_pitch", &EngineSound::rev_pitch)
      .field("idle_volume", &EngineSound::idle_volume)
      .field("full_volume", &EngineSound::full_volume);
}
FURROW_IMPLEMENT(EngineSound)

float EngineSound::pitch_at(float speed, float max_speed, float throttle) const {
  return idle_pitch + (top_pitch - idle_pitch) * share_of_top(speed, max_speed) +
         rev_pitch * std::clamp(throttle, 0.0f, 1.0f);
}

float EngineSound::volume_at(float speed, float max_speed, float throttle) const {
  const float load = std::max(std::clamp(throttle, 0.0f, 1.0f), share_of_top(speed, max_speed));
  return idle_volume + (full_volume - idle_volume) * load;
}

void EngineSound::on_start() {
  source_ = object().get_component<AudioSource>();
  vehicle_ = object().get_component<VehicleController>();
  if (!source_ || !vehicle_)
    log_error("AUDIO",
              "EngineSound on '" + object().path() + "' needs an AudioSource and a VehicleController on its object");
}

void EngineSound::on_update() {
  if (!source_ || !vehicle_) return;
  const float speed = vehicle_->speed(), top = vehicle_->max_speed, throttle = vehicle_->throttle();
  source_->pitch = pitch_at(speed, top, throttle);
  // Paused or frozen at a panel (time all but stopped), the engines fall silent rather than idle on.
  source_->volume = time().time_scale < kStoppedTimeScale ? 0.0f : volume_at(speed, top, throttle);
  // The engine runs whenever the vehicle is about: a vehicle shown again starts it again.
  if (!source_->is_playing() && source_->active_and_enabled() && !source_->clip.empty() && !failed_) {
    source_->play();
    failed_ = !source_->is_playing();  // a clip that can't be read is reported once, not every frame
  }
}

}  // namespace furrow
