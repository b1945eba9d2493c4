// The cost of one physics step as the scene grows: N static trigger volumes and N
// bodies (a tenth of them kinematic, shuttling through the volumes; the rest
// dynamic, resting on the ground), N volumes with only ten moving bodies, and N
// vehicles on sprung wheels driving in circles over a ground with a hundred volumes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/core/World.h"
#include "platform/physics/Physics.h"

namespace {

using furrow::Collider;
using furrow::PhysicsWorld;
using furrow::RigidBody;
using furrow::SceneObject;
using furrow::Vec3;
using furrow::WheelPlacement;
using furrow::WheelTuning;
using furrow::World;

constexpr float kStep = 0.02f;
constexpr float kSpacing = 3.0f;

struct Yard {
  World world;
  PhysicsWorld physics;
  std::vector<RigidBody*> movers;
  float span = 0;
  long events = 0;
  double time = 0;

  Yard(int volumes, int resting, int moving) {
    physics.attach(world);
    int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(volumes))));
    span = side * kSpacing;
    SceneObject& ground = world.create_object("Ground");
    ground.transform().set_position({span / 2, -0.5f, span / 2});
    ground.add_component<Collider>().size = {span + 10, 1, span + 10};
    for (int i = 0; i < volumes; ++i) {
      SceneObject& v = world.create_object("Volume");
      v.transform().set_position({(i % side) * kSpacing, 0.5f, (i / side) * kSpacing});
      v.add_component<Collider>().is_trigger = true;
    }
    for (int i = 0; i < resting; ++i) {  // between the volumes
      SceneObject& b = world.create_object("Crate");
      b.transform().set_position({(i % side) * kSpacing + 1.5f, 0.3f, (i / side) * kSpacing + 1.5f});
      b.add_component<RigidBody>().mass = 5;
      b.add_component<Collider>().size = {0.6f, 0.6f, 0.6f};
    }
    for (int i = 0; i < moving; ++i) {  // along the rows of volumes
      SceneObject& m = world.create_object("Cart");
      m.transform().set_position({static_cast<float>(i % 7), 0.5f, (i % side) * kSpacing});
      auto& rb = m.add_component<RigidBody>();
      rb.is_kinematic = true;
      m.add_component<Collider>().size = {0.5f, 0.5f, 0.5f};
      movers.push_back(&rb);
    }
    for (int i = 0; i < 100; ++i) step();  // everything is live and the caches have grown
  }

  void step() {
    time += kStep;
    for (std::size_t i = 0; i < movers.size(); ++i) {
      // Back and forth along x over the whole row, each cart at its own phase.
      float x = span * 0.5f * (1.0f + std::sin(static_cast<float>(time) * 0.8f + static_cast<float>(i)));
      Vec3 p = movers[i]->position();
      movers[i]->move_position({x, p.y, p.z});
    }
    physics.physics_step(world, kStep);
  }
};

void report(benchmark::State& state, Yard& yard) {
  state.counters["bodies"] = static_cast<double>(yard.physics.body_count());
  state.counters["colliders"] = static_cast<double>(yard.physics.collider_count());
  state.counters["contacts"] = static_cast<double>(yard.physics.contact_count());
}

void BM_PhysicsStep(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  Yard yard(n, n - n / 10, n / 10);
  for (auto _ : state) yard.step();
  report(state, yard);
}
BENCHMARK(BM_PhysicsStep)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_StaticVolumes(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  Yard yard(n, 0, 10);
  for (auto _ : state) yard.step();
  report(state, yard);
}
BENCHMARK(BM_StaticVolumes)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// N vehicles of 1.5 t on four wheels each, 25 m apart, throttle on and steering half right: each casts its four
// rays every step. The cost per vehicle is the step's time over N, less the empty yard's.
void BM_RaycastVehicles(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  Yard yard(100, 0, 0);
  SceneObject& field = yard.world.create_object("Field");
  field.transform().set_position({0, -0.5f, 0});
  field.add_component<Collider>().size = {600, 1, 600};
  std::vector<RigidBody*> cars;
  for (int i = 0; i < n; ++i) {
    SceneObject& car = yard.world.create_object("Car");
    car.transform().set_position({(i % 10) * 25.0f - 100.0f, 0.05f, (i / 10) * 25.0f - 100.0f});
    auto& rb = car.add_component<RigidBody>();
    rb.mass = 1500;
    auto& chassis = car.add_component<Collider>();
    chassis.center = {0, 0.75f, 0};
    chassis.size = {2, 1.5f, 4};
    chassis.friction = 0;
    std::vector<WheelPlacement> wheels;
    for (float z : {1.3f, -1.3f})
      for (float x : {-0.8f, 0.8f}) wheels.push_back({{x, 0.77f, z}, 0.5f, z > 0});
    rb.set_wheels(wheels, WheelTuning{});
    cars.push_back(&rb);
  }
  for (int i = 0; i < 50; ++i) yard.step();  // on the ground
  for (RigidBody* rb : cars) rb->drive_wheels(3000, 0, 0.3f);
  for (int i = 0; i < 50; ++i) yard.step();  // under way
  for (auto _ : state) yard.step();
  report(state, yard);
  state.counters["vehicles"] = n;
}
BENCHMARK(BM_RaycastVehicles)->Arg(0)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
