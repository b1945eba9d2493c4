/*
 * Gives the benchmark scenes steady work: timed routines that count or kick, a frame update that
 * polls, and a physics step that steers a body. The poller's routine and its update meet in the
 * counter, which one raises and the other resets. The types are registered before a scene that
 * names them is loaded.
 */
#include "BenchBehaviours.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"

namespace furrow {

void BenchPoller::reflect(Reflector<BenchPoller>& r) {
  r.field("counter", &BenchPoller::counter).field("target", &BenchPoller::target).field("period", &BenchPoller::period);
}
FURROW_IMPLEMENT(BenchPoller)

void BenchPoller::on_start() { start_routine(tick()); }

// With the defaults the counter reaches 100 after about 50 seconds. Both branches then run in the
// same update, so state is false again when it returns.
void BenchPoller::on_update() {
  if (counter == target && !state) state = true;
  if (state) {
    state = false;
    counter = 0;
  }
}

Routine BenchPoller::tick() {
  for (;;) {
    co_await wait_seconds(period);
    ++counter;
    ++ticks;
  }
}

void BenchShuttle::reflect(Reflector<BenchShuttle>& r) {
  r.field("speed", &BenchShuttle::speed).field("half_range", &BenchShuttle::half_range);
}
FURROW_IMPLEMENT(BenchShuttle)

void BenchShuttle::on_start() { centre_ = transform().position().x; }

// The direction changes only beyond a bound and is kept in between. The speed along x is set
// afresh on every step, so a collision can't slow the shuttle for long.
void BenchShuttle::on_physics_step() {
  RigidBody* body = object().get_component<RigidBody>();
  if (!body) return;
  float x = transform().position().x;
  if (x > centre_ + half_range) direction_ = -1.0f;
  if (x < centre_ - half_range) direction_ = 1.0f;
  // Under gravity the shuttle keeps what it falls by; floating, that is nothing.
  body->set_velocity({direction_ * speed, body->velocity().y, 0});
}

void BenchShuttle::on_trigger_enter(SceneObject&) {
  ++enters;
  ++total_enters;
}

void BenchKicker::reflect(Reflector<BenchKicker>& r) {
  r.field("period", &BenchKicker::period).field("impulse", &BenchKicker::impulse);
}
FURROW_IMPLEMENT(BenchKicker)

void BenchKicker::on_start() { start_routine(kick()); }

// The kick is added to the velocity, so the body's mass plays no part. The sideways push swaps
// sign each time so that it doesn't add up in one direction.
Routine BenchKicker::kick() {
  int n = 0;
  for (;;) {
    co_await wait_seconds(period);
    if (RigidBody* body = object().get_component<RigidBody>()) {
      float side = (n++ % 2 == 0) ? 1.5f : -1.5f;
      body->set_velocity(body->velocity() + Vec3{side, impulse, -side});
    }
  }
}

void register_bench_types() {
  types().add(BenchPoller::static_type());
  types().add(BenchShuttle::static_type());
  types().add(BenchKicker::static_type());
}

}  // namespace furrow
