/*
 * Runs a fixed pool of particles: enabling or a trigger sets what is owed, and simulate ages,
 * moves and refills the slots in one pass. Steady emission and bursts are kept as separate debts,
 * both paid from free slots, where a life of 0 marks a slot as free. Disabling the emitter stops
 * new particles, but those in flight go on for as long as simulate is called.
 */
#include "platform/render/Particles.h"

#include <algorithm>

#include "platform/anim/Animator.h"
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
      .field("min_speed", &ParticleEmitter::min_speed)
      .field("on_ground", &ParticleEmitter::on_ground)
      .field("while_playing", &ParticleEmitter::while_playing)
      .field("burst", &ParticleEmitter::burst)
      .field("splash", &ParticleEmitter::splash);
}
FURROW_IMPLEMENT(ParticleEmitter)

void ParticleEmitter::on_enable() {
  // Starts with every slot free; a negative max_particles gives an empty pool, which simulate
  // skips. A splash emitter owes no burst until a body enters its trigger.
  pool_.assign(static_cast<std::size_t>(std::clamp(max_particles, 0, 10000)), Particle{});
  live_ = 0;
  owed_ = 0;
  has_last_ = false;
  burst_owed_ = splash ? 0 : std::max(0, burst);
  burst_here_ = true;
}

void ParticleEmitter::on_trigger_enter(SceneObject& other) {
  if (!splash || burst <= 0) return;
  Vec3 at = other.transform().position();
  // Only recorded here and thrown by the next simulate with a positive dt. Another body entering
  // before then replaces this place and count.
  burst_at_ = {at.x, transform().position().y, at.z};
  burst_here_ = false;
  burst_owed_ = std::max(0, burst);
}

bool ParticleEmitter::emits_over(const std::string& texture, bool field) const {
  if (on_ground.empty()) return true;
  for (const std::string& g : on_ground)
    if ((field && g == "field") || (!texture.empty() && g == texture)) return true;
  return false;
}

float ParticleEmitter::random() {
  seed_ = seed_ * 1664525u + 1013904223u;
  // The top 24 bits of the seed, 0 to 16777215, divided by 8388608 give 0 to just under 2;
  // subtracting 1 centres that on zero.
  return static_cast<float>(seed_ >> 8) / static_cast<float>(1u << 23) - 1.0f;
}

void ParticleEmitter::emit(Particle& p, Vec3 at, const Quat& q) {
  Vec3 in_box{box.x * 0.5f * random(), box.y * 0.5f * random(), box.z * 0.5f * random()};
  p.position = at + q.rotate(in_box);
  p.velocity = q.rotate(velocity) + Vec3{spread * random(), spread * random(), spread * random()};
  p.age = 0;
  // Lifetimes run from half of `life` to all of it: 0.75 to 1.5 s for a life of 1.5.
  p.life = life * (0.75f + 0.25f * random());
}

void ParticleEmitter::simulate(float dt, bool over_ground) {
  if (dt <= 0 || pool_.empty()) return;
  // From where the emitter is drawn: on a moving body that is even frame by frame, so its speed does not drop
  // to nothing in the frames between physics steps.
  const Transform& t = transform();
  Vec3 here = t.drawn_position();
  // The first step after enabling has no earlier position, so its speed is 0 and an emitter with
  // min_speed above 0 waits a step.
  float speed = has_last_ ? distance(here, last_position_) / dt : 0.0f;
  last_position_ = here;
  has_last_ = true;
  bool emitting = active_and_enabled() && (min_speed <= 0 || speed > min_speed) && over_ground;
  if (emitting && while_playing) {
    const Animator* a = while_playing->get_component<Animator>();
    emitting = a && a->active_and_enabled();
  }
  // Fractions carry over between frames: rate 40 at 60 frames a second adds about 0.67 a frame, or
  // two particles every three frames.
  owed_ = emitting ? owed_ + rate * dt : 0.0f;
  Quat q = t.drawn_rotation();
  Vec3 burst_at = burst_here_ ? here : burst_at_;
  // The floor of 0 stops a long step from reversing the velocity when drag * dt exceeds 1.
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
    // A slot that expired just above can be refilled in the same pass. The burst takes free slots
    // before the steady rate does.
    if (p.life <= 0 && burst_owed_ > 0) {
      --burst_owed_;
      emit(p, burst_at, q);
    } else if (p.life <= 0 && owed_ >= 1.0f) {
      owed_ -= 1.0f;
      emit(p, here, q);
    }
    if (p.life > 0) ++live_;
  }
  owed_ = std::min(owed_, 1.0f);  // a full pool does not save up a burst
  burst_owed_ = 0;                // nor does a burst wait for room
}

}  // namespace furrow
