// The frames of levels 5 to 9 as their walkthroughs play them, headless: the
// walker or vehicle under the autopilot, the level's volumes in the physics
// step, the stage scripts, the follow camera, the HUD and the mission
// controller's polling. One iteration plays a whole walkthrough; "frame" is the
// mean time of one frame. Tens of microseconds is the budget.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "Autopilot.h"
#include "Host.h"
#include "Script.h"
#include "platform/core/Log.h"

namespace {

using namespace furrow;
namespace fs = std::filesystem;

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
  // The stand-in of the gameplay scene that holds these levels, beside the shipped content.
  const fs::path scene = default_content_dir() / "../tests/content/data/levels_b_scene.json";
  double frames = 0;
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
    ready = ready && host->load(scene.string());
    state.ResumeTiming();
    if (!ready) {
      state.SkipWithError("the scene did not load");
      return;
    }
    PlayerAutopilot pilot;
    ScriptRunner runner(*host, &pilot);
    if (!runner.run(*script).ok) {
      state.SkipWithError("the walkthrough did not pass");
      return;
    }
    frames += static_cast<double>(host->frame_times().frames + 1);
  }
  state.counters["frame"] = benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetLabel("level " + std::to_string(level));
}
BENCHMARK(BM_FarmLevelWalkthrough)->DenseRange(5, 9)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
