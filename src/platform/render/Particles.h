// Particles: dust, grain, water and chaff as camera-facing quads from a fixed pool.
// NOTE: an emitter is simulated by the windowed renderer as it draws (headless
// runs never pay for one), with the frame's scaled time, in world space: a
// particle once emitted stays where it was thrown, whatever its emitter does.
// The pool is made once; emitting and drawing allocate nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/render/Renderers.h"

namespace furrow {

struct Particle {
  Vec3 position;
  Vec3 velocity;
  float age = 0;
  float life = 0;  // 0: a free slot
};

class ParticleEmitter : public Behaviour {
  FURROW_BEHAVIOUR(ParticleEmitter)

 public:
  int max_particles = 200;     // the pool's size
  float rate = 40.0f;          // particles per second while emitting
  float life = 1.5f;           // seconds
  Vec3 velocity{0, 1, 0};      // at emission, in the emitter's own axes
  float spread = 0.5f;         // m/s of random velocity added on each axis
  Vec3 box{0.2f, 0.2f, 0.2f};  // emitted anywhere in this box around the object (its own axes)
  float gravity = 0.0f;        // m/s² downwards (grain falls, dust hangs)
  float drag = 0.5f;           // of the velocity lost per second
  float size = 0.4f;           // metres across at birth
  float grow = 1.0f;           // metres of size added per second
  Colour colour{0.7f, 0.6f, 0.45f, 0.6f};
  // Above 0: emits only while the object moves faster than this (m/s): dust behind wheels.
  float min_speed = 0.0f;
  // Set: emits only over a flat shape with one of these textures ("field": a shape with a
  // FieldWork), not over the grass, the asphalt or the yard's concrete. Empty: anywhere.
  std::vector<std::string> on_ground;
  // Set: emits only while that object's Animator is enabled (the grain bin unloading at the silo).
  ObjectRef while_playing;
  // Particles thrown at once when the emitter is switched on (a puff of dust from a stack).
  int burst = 0;
  // On a trigger volume (the pond): a burst thrown where each body comes in, at the emitter's height.
  bool splash = false;

  // Advances the pool by dt seconds (what the renderer calls before drawing); `over_ground`
  // says whether the ground under the emitter is one of `on_ground` (the renderer looks).
  void simulate(float dt, bool over_ground = true);
  // Whether a flat shape with this texture (or a field) is ground the emitter raises particles from.
  bool emits_over(const std::string& texture, bool field) const;
  const std::vector<Particle>& particles() const { return pool_; }
  int live_count() const { return live_; }

 protected:
  void on_enable() override;
  void on_trigger_enter(SceneObject& other) override;

 private:
  std::vector<Particle> pool_;
  int live_ = 0;
  float owed_ = 0;      // particles due but not yet emitted
  int burst_owed_ = 0;  // of a burst, still to throw
  Vec3 burst_at_{};     // where (world); the emitter's own place when not a splash
  bool burst_here_ = true;
  void emit(Particle& p, Vec3 at, const Quat& q);
  Vec3 last_position_{};
  bool has_last_ = false;
  std::uint32_t seed_ = 12345;
  float random();  // -1..1
};

}  // namespace furrow
