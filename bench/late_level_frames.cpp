// One frame of each of levels 10 to 14 while its vehicle drives a circle
// through the level (accelerate and right held), headless: physics with the
// level's volumes, the drive model, the follow camera, the HUD and the
// mission controller's polling. Tens of microseconds is the budget.
#include <benchmark/benchmark.h>

#include "Host.h"
#include "platform/core/Log.h"
#include "platform/vehicle/Vehicle.h"

namespace {

using namespace furrow;

void hold(World& world, DrivingButtonKind kind) {
  for (DrivingButton* b : world.find_components<DrivingButton>())
    if (b->kind == kind) {
      b->pressed = true;
      b->input = 1;
    }
}

void BM_LateLevelFrame(benchmark::State& state) {
  set_log_echo(false);
  const int level = static_cast<int>(state.range(0));
  HostOptions o;
  o.prefs_file = ":memory:";
  Host host(o);
  if (!host.start()) {
    state.SkipWithError("no build order");
    return;
  }
  host.prefs().set_int("SM", level);
  if (!host.load("gameplay")) {
    state.SkipWithError("the scene did not load");
    return;
  }
  host.run_frames(2);
  hold(host.world(), DrivingButtonKind::Accelerate);
  hold(host.world(), DrivingButtonKind::Right);
  host.run_frames(60);  // under way
  for (auto _ : state) host.step();
  state.SetLabel("level " + std::to_string(level) + (host.world().time().time_scale < 1 ? ", frozen by the end" : ""));
}
// 50 s of play: well inside every level's countdown, so no frame is a frozen one.
BENCHMARK(BM_LateLevelFrame)->DenseRange(10, 14)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
