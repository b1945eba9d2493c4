// The physics step repeats exactly at the fixed step, and a steady stream of
// steps (bodies moving through volumes, resting, colliding) allocates nothing.
#include <gtest/gtest.h>

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "TestBehaviours.h"
#include "platform/vehicle/Vehicle.h"

namespace {
// Both counters are constant-initialised, so an allocation made while other globals are being
// constructed already finds them ready. Atomic, because operator new can be called from any
// thread.
std::atomic<long> g_allocations{0};
// Allocations are counted only while this is true; the allocation test raises it around the
// stretch it measures.
std::atomic<bool> g_counting{false};

// A place to break on when hunting an allocation.
[[gnu::noinline]] void note_allocation() { ++g_allocations; }

// Shared by the operator new forms and the Bullet hook. A request for 0 bytes becomes 1, so a null
// result can only mean failure: operator new must return a real pointer even for size 0.
void* counted_malloc(std::size_t n) {
  if (g_counting) note_allocation();
  return std::malloc(n ? n : 1);
}
// Out of line, so that the compiler does not pair frees with the operator new below.
[[gnu::noinline]] void release(void* p) { std::free(p); }
// Bullet takes memory through its own allocator rather than operator new, so without these hooks
// its allocations would go uncounted.
void* bullet_alloc(size_t n) { return counted_malloc(n); }
void bullet_free(void* p) { release(p); }
}  // namespace

// Replaces the allocator of the whole test program, so engine and standard library allocations are
// seen too. Since the memory comes from malloc, each delete form below must end in free.
void* operator new(std::size_t n) {
  if (void* p = counted_malloc(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  if (void* p = counted_malloc(n)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

namespace furrow::testing {
namespace {

// Goes back and forth along x between -range and +range.
class Shuttle : public Behaviour {
  FURROW_TEST_BEHAVIOUR(Shuttle)
 public:
  // The sign of speed is the current direction.
  float speed = 5, range = 12;

 protected:
  void on_physics_step() override {
    auto* rb = object().get_component<RigidBody>();
    Vec3 p = rb->position();
    // Turns only when past an end and still heading outwards. At x = 12.1 a speed of 5 becomes -5;
    // if the next step still finds the body beyond 12, the negative speed is left alone, where a
    // bare position check would flip it back.
    if ((p.x > range && speed > 0) || (p.x < -range && speed < 0)) speed = -speed;
    // A kinematic body is moved by position, a dynamic one by velocity, keeping its y velocity so
    // that it can still fall.
    if (rb->is_kinematic) rb->move_position(p + Vec3{speed * time().delta, 0, 0});
    else rb->set_velocity({speed, rb->velocity().y, 0});
  }
};

// Counts events without allocating.
class Tally : public Behaviour {
  FURROW_TEST_BEHAVIOUR(Tally)
 public:
  int enters = 0, exits = 0, hits = 0;

 protected:
  // Bare counters, because this runs inside the measured stretch, where storing event strings as a
  // log does would itself allocate.
  void on_trigger_enter(SceneObject&) override { ++enters; }
  void on_trigger_exit(SceneObject&) override { ++exits; }
  void on_collision_enter(SceneObject&) override { ++hits; }
};

// A farmyard in small: ground, a row of volumes, shuttling bodies through them,
// crates that fall and pile up, a tractor pulling a hitched plough, a bus driving
// in circles with a follow camera behind it.
std::string yard() {
  // The objects array is left open here; the loops append entries that start with a comma, and the
  // return closes it.
  std::string s = R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"class": "Collider", "size": [100, 1, 100]}]},
    {"name": "Cart", "position": [-12, 0.5, 0], "components": [
      {"class": "RigidBody", "is_kinematic": true}, {"class": "Collider", "size": [1, 1, 1]}]},
    {"name": "Sled", "position": [12, 0.5, 4], "components": [
      {"class": "RigidBody", "mass": 20}, {"class": "Collider", "size": [1, 1, 1], "friction": 0},
      {"class": "Collider", "is_trigger": true, "size": [1.5, 1.5, 1.5]}]},
    {"name": "Tractor", "position": [0, 0.01, -10], "components": [
      {"class": "RigidBody", "mass": 1500}, {"class": "Collider", "center": [0, 0.75, 0], "size": [2, 1.5, 3], "friction": 0}],
     "children": [{"name": "Plogh", "position": [0, 0, -3], "components": [
      {"class": "RigidBody", "mass": 150}, {"class": "Collider", "center": [0, 0.3, 0], "size": [2, 0.6, 1]},
      {"class": "ConfigurableJoint", "connected_body": "Tractor"}]}]},
    {"name": "Bus", "position": [-30, 0.02, -30], "components": [
      {"class": "RigidBody", "mass": 4000}, {"class": "Collider", "center": [0, 1.2, 0], "size": [2.4, 2.4, 8], "friction": 0},
      {"class": "VehicleController", "max_speed": 6}]},
    {"name": "Race", "components": [{"class": "DrivingButton", "kind": "Accelerate", "pressed": true}]},
    {"name": "Right", "components": [{"class": "DrivingButton", "kind": "Right", "pressed": true}]},
    {"name": "ChaseCam", "components": [{"class": "FollowCamera", "target": "Bus"}]})";
  // Centres run from x = -10 to 11 and depth from z = -2 to 6, so both the Cart (z = 0) and the
  // Sled (z = 4) cross all eight.
  for (int i = 0; i < 8; ++i)
    s += R"(, {"name": "Volume)" + std::to_string(i) + R"(", "position": [)" + std::to_string(3 * i - 10) +
         R"(, 0.5, 2], "components": [{"class": "Collider", "is_trigger": true, "size": [1, 2, 8]}]})";
  for (int i = 0; i < 6; ++i)
    s += R"(, {"name": "Crate)" + std::to_string(i) + R"(", "position": [)" + std::to_string(0.3 * i) + ", " +
         std::to_string(2 + 1.2 * i) + R"(, 8], "rotation": [0, )" + std::to_string(10 * i) +
         R"(, 0], "components": [{"class": "RigidBody", "mass": 3}, {"class": "Collider"}]})";
  return s + "]}";
}

void animate(SceneFixture& f) {
  f.at("Cart").add_component<Shuttle>();
  // The Sled starts at x = 12, so it sets off in the negative direction.
  f.at("Sled").add_component<Shuttle>().speed = -4;
  f.at("Tractor").add_component<Driver>().velocity = {1.5f, 0, 1.5f};
}

struct Trace {
  std::vector<float> poses;
  std::vector<std::string> events;
};

// Each call builds its own fixture. Poses are sampled every second, so runs that part midway and
// meet again still differ.
Trace run_yard() {
  SceneFixture f;
  f.load(yard());
  animate(f);
  std::vector<ContactLog*> logs;
  for (const char* n : {"Cart", "Sled", "Tractor", "Volume3", "Crate0", "Crate5", "Bus"})
    logs.push_back(&f.at(n).add_component<ContactLog>());
  Trace t;
  for (int second = 0; second < 6; ++second) {
    f.advance(1.0);
    f.world().for_each_object([&](SceneObject& o) {
      if (!o.get_component<RigidBody>()) return;
      Vec3 p = o.transform().position();
      Quat q = o.transform().rotation();
      t.poses.insert(t.poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    });
  }
  // The strings are copied out while the fixture that owns the logs is alive.
  for (ContactLog* l : logs)
    for (const std::string& e : l->events) t.events.push_back(l->object().name() + " " + e);
  return t;
}

TEST(PhysicsSteadyStep, TheSameScenePlayedTwiceEndsInExactlyTheSamePoses) {
  Trace a = run_yard();
  Trace b = run_yard();
  // Two empty logs would compare equal and prove nothing about events.
  ASSERT_FALSE(a.events.empty());
  EXPECT_EQ(a.poses, b.poses);
  EXPECT_EQ(a.events, b.events);
}

TEST(PhysicsSteadyStep, SteadyStepsAllocateNothing) {
  // Installed before the fixture exists and reset only after its scope closes, so that Bullet
  // frees each block with the partner of the function that allocated it.
  btAlignedAllocSetCustom(&bullet_alloc, &bullet_free);
  {
    SceneFixture f;
    f.load(yard());
    animate(f);
    std::vector<Tally*> tallies;
    f.world().for_each_object([&](SceneObject& o) { tallies.push_back(&o.add_component<Tally>()); });
    // Crossing 24 m takes the Cart 4.8 s at speed 5 and the Sled 6 s at speed 4, so 12 s covers a
    // round trip of the slower one.
    f.advance(12.0);  // every shuttle has been through every volume both ways: caches have grown
    int before = 0;
    for (Tally* t : tallies) before += t->enters + t->exits + t->hits;
    g_allocations = 0;
    g_counting = true;
    // Only the stepping is counted: the sums and expectations run outside, as they may allocate.
    f.advance(10.0);
    g_counting = false;
    int after = 0;
    for (Tally* t : tallies) after += t->enters + t->exits + t->hits;
    EXPECT_GT(after - before, 20);  // the measured stretch was busy
    EXPECT_GT(f.get<VehicleController>("Bus").speed(), 4.0f);
    EXPECT_EQ(g_allocations.load(), 0);
  }
  btAlignedAllocSetCustom(nullptr, nullptr);
}

}  // namespace
}  // namespace furrow::testing
