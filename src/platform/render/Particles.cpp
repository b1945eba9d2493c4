#include "platform/render/Particles.h"

#include <algorithm>

#include "platform/core/Reflect.h"
#include "platform/render/RenderCodecs.h"

namespace furrow {

void ParticleEmitter::reflect(Reflector<ParticleEmitter>& r) {
  r.field("max_particles", &ParticleEmitter::max_particles)
      .field("rate", &ParticleEmitter::rate)
      .field("life", &ParticleEmitter::life)
      .field("velocity", &ParticleEmitter::velocity)
      .field("spread", &ParticleEmitter::spread)
      .field("box", &ParticleEmitter::box)
      .field("gravity", &ParticleEmitter::gravity)
      .field("drag", &ParticleEmitter::drag)
      .field("size", &ParticleEmitter::size)
      .field("grow", &ParticleEmitter::grow)
      .field("colour", &ParticleEmitter::colour)
      .field("min_speed", &ParticleEmitter::min_speed);
}
FURROW_IMPLEMENT(ParticleEmitter)

void ParticleEmitter::on_enable() {
  pool_.assign(static_cast<std::size_t>(std::clamp(max_particles, 0, 10000)), Particle{});
  live_ = 0;
  owed_ = 0;
  has_last_ = false;
}

float ParticleEmitter::random() {
  seed_ = seed_ * 1664525u + 1013904223u;
  return static_cast<float>(seed_ >> 8) / static_cast<float>(1u << 23) - 1.0f;
}

void ParticleEmitter::simulate(float dt) {
  if (dt <= 0 || pool_.empty()) return;
  // From where the emitter is drawn: on a moving body that is even frame by frame, so its speed does not drop
  // to nothing in the frames between physics steps.
  const Transform& t = transform();
  Vec3 here = t.drawn_position();
  float speed = has_last_ ? distance(here, last_position_) / dt : 0.0f;
  last_position_ = here;
  has_last_ = true;
  bool emitting = active_and_enabled() && (min_speed <= 0 || speed > min_speed);
  owed_ = emitting ? owed_ + rate * dt : 0.0f;
  Quat q = t.drawn_rotation();
  float keep = std::max(0.0f, 1.0f - drag * dt);
  live_ = 0;
  for (Particle& p : pool_) {
    if (p.life > 0) {
      p.age += dt;
      if (p.age >= p.life) {
        p.life = 0;
      } else {
        p.velocity = p.velocity * keep + Vec3{0, -gravity * dt, 0};
        p.position += p.velocity * dt;
      }
    }
    if (p.life <= 0 && owed_ >= 1.0f) {
      owed_ -= 1.0f;
      Vec3 at{box.x * 0.5f * random(), box.y * 0.5f * random(), box.z * 0.5f * random()};
      p.position = here + q.rotate(at);
      p.velocity = q.rotate(velocity) + Vec3{spread * random(), spread * random(), spread * random()};
      p.age = 0;
      p.life = life * (0.75f + 0.25f * random());
    }
    if (p.life > 0) ++live_;
  }
  owed_ = std::min(owed_, 1.0f);  // a full pool does not save up a burst
}

}  // namespace furrow
