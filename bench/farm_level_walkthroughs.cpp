// The frames of levels 5 to 14 as their walkthroughs play them, headless: the
// walker or vehicle under the autopilot, the level's volumes in the physics
// step, the stage scripts, the follow camera, the HUD and the mission
// controller's polling. One iteration plays a whole walkthrough; "frame_us" is
// the mean time of one of its frames after start-up, as the host measures it (the
// autopilot's own work between frames left out), "worst_us" the slowest one.
// Tens of microseconds is the budget.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "Autopilot.h"
#include "Host.h"
#include "Script.h"
#include "platform/core/Log.h"

namespace {

using namespace furrow;

void BM_FarmLevelWalkthrough(benchmark::State& state) {
  set_log_echo(false);
  const int level = static_cast<int>(state.range(0));
  char name[32];
  std::snprintf(name, sizeof name, "level%02d.play", level);
  std::ifstream in(default_content_dir() / "walkthroughs" / name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  auto script = parse_script(text.str(), error);
  if (!script) {
    state.SkipWithError(("can't read " + std::string(name) + ": " + error).c_str());
    return;
  }
  double mean_us = 0, worst_us = 0;
  std::unique_ptr<Host> host;
  for (auto _ : state) {
    // A fresh game for every play, made (and the last one taken down) outside the timing.
    state.PauseTiming();
    host.reset();
    HostOptions o;
    o.prefs_file = ":memory:";
    host = std::make_unique<Host>(o);
    bool ready = host->start();
    host->prefs().set_int("SM", level);
    ready = ready && host->load("gameplay");
    state.ResumeTiming();
    if (!ready) {
      state.SkipWithError("the gameplay scene did not load");
      return;
    }
    PlayerAutopilot pilot;
    ScriptRunner runner(*host, &pilot);
    if (!runner.run(*script).ok) {
      state.SkipWithError("the walkthrough did not pass");
      return;
    }
    const Host::FrameTimes& t = host->frame_times();
    mean_us += t.total_us / static_cast<double>(std::max<std::uint64_t>(t.frames, 1));
    worst_us = std::max(worst_us, t.worst_us);
  }
  state.counters["frame_us"] = benchmark::Counter(mean_us, benchmark::Counter::kAvgIterations);
  state.counters["worst_us"] = worst_us;
  state.SetLabel("level " + std::to_string(level));
}
BENCHMARK(BM_FarmLevelWalkthrough)->DenseRange(5, 14)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
