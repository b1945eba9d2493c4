// Whole-game figures: start to the main menu's first frame, loading the gameplay
// scene, one headless frame of each benchmark scene, and one drawn frame of level 0
// at 1280x720 (only where a display exists: run under `xvfb-run -a -s "-screen 0
// 1280x720x24"` to measure Mesa's software renderer).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>

#include "Autopilot.h"
#include "Autoplay.h"
#include "BenchBehaviours.h"
#include "Host.h"
#include "platform/core/Log.h"
#include "platform/gl/GameWindow.h"
#include "platform/gl/Gl.h"
#include "platform/gl/MinimapRenderer.h"
#include "platform/gl/Overlays.h"
#include "platform/minimap/Minimap.h"
#include "platform/minimap/MinimapPicture.h"
#include "platform/vehicle/Vehicle.h"

namespace {

namespace fs = std::filesystem;
using furrow::Host;
using furrow::HostOptions;

std::unique_ptr<Host> make_host() {
  furrow::set_log_echo(false);
  furrow::register_bench_types();
  HostOptions o;
  o.prefs_file = ":memory:";
  auto host = std::make_unique<Host>(o);
  host->start();
  return host;
}

// From nothing to the main menu's first frame: the host, the store, the scene order,
// the privacy gate passed straight through (the policy was accepted before), the menu.
void StartToMainMenuFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    auto host = make_host();
    host->prefs().set_int("PolicyAgreed", 1);
    host->load_index(0);
    host->step();  // the gate passes on at the end of its first frame
    host->step();  // the menu's first frame
    benchmark::DoNotOptimize(host->world().current_scene_index());
    state.PauseTiming();
    host.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(StartToMainMenuFirstFrame)->Unit(benchmark::kMillisecond);

void LoadGameplayScene(benchmark::State& state) {
  auto host = make_host();
  for (auto _ : state) benchmark::DoNotOptimize(host->load("gameplay"));
}
BENCHMARK(LoadGameplayScene)->Unit(benchmark::kMillisecond);

void FrameOf(benchmark::State& state, const char* scene) {
  auto host = make_host();
  host->load((fs::path(FURROW_BENCH_DIR) / "scenes" / scene).string());
  for (int i = 0; i < 120; ++i) host->step();  // past start-up
  for (auto _ : state) host->step();
}
BENCHMARK_CAPTURE(FrameOf, small, "small.scene.json")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FrameOf, large, "large.scene.json")->Unit(benchmark::kMicrosecond);

// A frame of a level in play (the tractor standing, or driving in circles with the accelerate and right buttons
// held, the countdown running); the level starts again whenever its countdown has run out or a mission point took
// the wheel, so frozen frames are not measured.
void LevelFrameOf(benchmark::State& state, bool driving) {
  auto host = make_host();
  host->prefs().set_int("SM", static_cast<int>(state.range(0)));
  auto begin = [&] {
    host->load("gameplay");
    for (int i = 0; i < 400; ++i) host->step();  // past the briefing
    if (!driving) return;
    for (furrow::DrivingButton* b : host->world().find_components<furrow::DrivingButton>()) {
      b->pressed = b->kind == furrow::DrivingButtonKind::Accelerate || b->kind == furrow::DrivingButtonKind::Right;
      b->input = b->pressed ? 1.0f : 0.0f;
    }
  };
  begin();
  for (auto _ : state) {
    host->step();
    if (host->world().time().time_scale < 0.5f || (driving && !furrow::current_player_vehicle(host->world()))) {
      state.PauseTiming();
      begin();
      state.ResumeTiming();
    }
  }
}
void LevelFrame(benchmark::State& state) { LevelFrameOf(state, false); }
void LevelFrameDriving(benchmark::State& state) { LevelFrameOf(state, true); }
BENCHMARK(LevelFrame)->Arg(0)->Arg(1)->Arg(6)->Arg(7)->Arg(9)->Unit(benchmark::kMicrosecond);
BENCHMARK(LevelFrameDriving)->Arg(0)->Arg(6)->Arg(9)->Unit(benchmark::kMicrosecond);

// The whole ladder, 0 to 14, played by autoplay from an empty store: game seconds per wall second.
void LadderAutoplay(benchmark::State& state) {
  double game_seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto host = make_host();
    host->load_index(0);
    furrow::PlayerAutopilot pilot;
    state.ResumeTiming();
    int won = furrow::run_autoplay(*host, pilot, host->content_dir() / "walkthroughs", [](const std::string&) {});
    if (won != 15) state.SkipWithError("the autoplay did not win every level");
    game_seconds += static_cast<double>(host->world().time().frame) * furrow::kHeadlessFrameTime;
  }
  state.counters["game_s_per_wall_s"] = benchmark::Counter(game_seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(LadderAutoplay)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A level in a 1280x720 window. The window goes before the game it draws.
struct LevelInWindow {
  std::unique_ptr<Host> host;
  furrow::GameWindow window;
};

// False (the benchmark skipped) without a display.
bool open_level(benchmark::State& state, int level, LevelInWindow& out) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("no display: run under xvfb-run");
    return false;
  }
  out.host = make_host();
  out.host->prefs().set_int("SM", level);
  out.host->load("gameplay");
  std::string why;
  if (!out.window.open(out.host->world(), "bench", 1280, 720, why)) {
    state.SkipWithError(why.c_str());
    return false;
  }
  return true;
}

// A drawn frame of a level, with the given effects of it switched on first, and with the overlays
// (the minimap, the ads) as the game draws them or without.
void DrawnFrame(benchmark::State& state, int level, std::initializer_list<const char*> effects, bool overlays) {
  LevelInWindow drawn;
  if (!open_level(state, level, drawn)) return;
  Host* host = drawn.host.get();
  if (overlays) install_overlays(drawn.window);
  for (const char* effect : effects) {
    furrow::SceneObject* o = host->world().find_path(effect);
    if (!o) {
      state.SkipWithError("the level has no such effect");
      return;
    }
    o->set_active(true);
  }
  for (int i = 0; i < 60; ++i) host->step();  // particles fill their pools
  for (auto _ : state) host->step();          // logic, physics and drawing; vsync is off under Xvfb
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draws"] = drawn.window.scene().drawn_last_frame();  // the scene's draw calls in the last frame
}

// A drawn frame of a level (its index the first argument): 2 holds the most renderers of the fifteen, 6 (its
// field of sheaves) draws the most triangles and 14 the next most. The second argument: 1 draws the overlays
// as the game does, 0 the scene and the user interface alone, so that one run shows what the minimap costs.
void DrawnFrameOfLevel(benchmark::State& state) {
  DrawnFrame(state, static_cast<int>(state.range(0)), {}, state.range(1) != 0);
}
BENCHMARK(DrawnFrameOfLevel)
    ->ArgsProduct({{0, 2, 6, 14}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()  // the renderer's own threads too: the work a frame takes on a busy machine
    ->UseRealTime();

// The minimap alone over a level at 1280x720 (its plan painted before), each drawing waited for:
// what it adds to a drawn frame, apart from the scene's far larger and noisier cost.
void DrawnMinimap(benchmark::State& state) {
  LevelInWindow level;
  if (!open_level(state, static_cast<int>(state.range(0)), level)) return;
  Host* host = level.host.get();
  furrow::GameWindow& window = level.window;
  for (int i = 0; i < 60; ++i) host->step();
  furrow::World& world = host->world();
  auto* controller = world.find_component<furrow::MinimapController>();
  auto boxes = furrow::overlay_boxes(world, window.width(), window.height());
  auto box = std::find_if(boxes.begin(), boxes.end(),
                          [](const furrow::OverlayBox& o) { return o.kind == furrow::OverlayBox::Kind::Minimap; });
  if (!controller || box == boxes.end()) {
    state.SkipWithError("the level shows no minimap");
    return;
  }
  furrow::MinimapRenderer map;
  furrow::UiRenderer& ui = window.ui();
  std::uint8_t pixel[4];
  auto draw = [&] {
    ui.begin(window.width(), window.height());
    map.draw(world, *controller, ui, box->rect, window.width(), window.height(), window.scene().ground,
             window.scene().ground_texture);
    ui.end();
    furrow::glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);  // waits for the drawing
  };
  draw();
  for (auto _ : state) draw();
}
BENCHMARK(DrawnMinimap)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Painting a level's minimap plan, once when the level starts (windowed runs only): the level is
// its argument.
void MinimapPlanOfLevel(benchmark::State& state) {
  auto host = make_host();
  host->prefs().set_int("SM", static_cast<int>(state.range(0)));
  host->load("gameplay");
  for (int i = 0; i < 2; ++i) host->step();
  auto* map = host->world().find_component<furrow::MinimapController>();
  if (!map || !map->player.get()) {
    state.SkipWithError("the level shows no minimap");
    return;
  }
  furrow::MinimapPlanLook look;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        furrow::paint_minimap_plan(host->world(), map->player.get()->transform().position(), look));
}
BENCHMARK(MinimapPlanOfLevel)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// The same frame of level 2 with its water running: the eight sprinklers and the tank's spray,
// about 800 particles in nine emitters, beside the tractor's dust.
void DrawnFrameOfLevel2Watering(benchmark::State& state) {
  DrawnFrame(state, 2, {"Levels/L2/Sprinklers", "Levels/L2/Water/Spout/Spray"}, false);
}
BENCHMARK(DrawnFrameOfLevel2Watering)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
