// The UI's share of a frame: laying out and listing a menu-sized scene, a
// click through it, and a frame of tweens.
#include <benchmark/benchmark.h>

#include <string>

#include "Registration.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/SceneLoader.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UiSystem.h"

namespace {

using namespace furrow;

// Four panels of 60 buttons, each with an image and a label: about the main-menu scene's size.
std::string menu_scene() {
  std::string panels;
  for (int p = 0; p < 4; ++p) {
    std::string buttons;
    // The sixty buttons stand in ten columns and six rows, 70 apart one way and 50 the other, so
    // buttons of 60 by 40 leave a gap of 10. Button 23, for example, gets the offset 40 + 3 * 70 =
    // 250 and 30 + 2 * 50 = 130.
    for (int b = 0; b < 60; ++b)
      buttons += std::string(b ? "," : "") + R"({"name": "B)" + std::to_string(b) +
                 R"(", "components": [{"class": "RectLayout", "anchor_min": [0, 0, 0], "anchor_max": [0, 0, 0],
                   "size": [60, 40, 0], "offset": [)" +
                 std::to_string(40 + (b % 10) * 70) + ", " + std::to_string(30 + (b / 10) * 50) +
                 R"(, 0]}, {"class": "Image"}, {"class": "Button"}],
                  "children": [{"name": "Label", "components": [{"class": "Text", "text": "Level"}]}]})";
    panels += std::string(p ? "," : "") + R"({"name": "Panel)" + std::to_string(p) +
              R"(", "components": [{"class": "CanvasGroup"}], "children": [)" + buttons + "]}";
  }
  return R"({"objects": [{"name": "Canvas", "components": [{"class": "Canvas", "reference_size": [1280, 720, 0]}],
    "children": [)" +
         panels + "]}]}";
}

// The world is declared first so that it is destroyed last, after the two systems attached to it.
// The types are registered before the load because the scene text names its components by class.
struct Menu {
  Menu() {
    set_log_echo(false);
    register_all_types();
    ui.attach(world);
    tweens.attach(world);
    load_scene_text(world, menu_scene());
  }
  World world;
  UiSystem ui;
  TweenSystem tweens;
};

void BM_LayoutAndListAMenu(benchmark::State& state) {
  Menu m;
  for (auto _ : state) {
    m.ui.rebuild(m.world);
    benchmark::DoNotOptimize(m.ui.elements().data());
  }
  state.counters["elements"] = static_cast<double>(m.ui.elements().size());
}
BENCHMARK(BM_LayoutAndListAMenu);

// Only the lookup of what lies at one fixed point is timed; nothing is pressed.
void BM_ClickThroughAMenu(benchmark::State& state) {
  Menu m;
  for (auto _ : state) benchmark::DoNotOptimize(m.ui.hit_test(m.world, 75, 50));
}
BENCHMARK(BM_ClickThroughAMenu);

// Only animate is timed; the pause keeps the starting of the sixty tweens out of the figure. The
// path and the count follow menu_scene, which must keep a Panel0 with at least sixty children.
void BM_AFrameOfTweens(benchmark::State& state) {
  Menu m;
  SceneObject* panel = m.world.find_path("Canvas/Panel0");
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 60; ++i) tween_scale_x(*panel->child(i), 0.5f, 1000.0f);
    state.ResumeTiming();
    m.tweens.animate(m.world);
  }
}
BENCHMARK(BM_AFrameOfTweens);

}  // namespace

BENCHMARK_MAIN();
