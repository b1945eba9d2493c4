// Drawn frames while promotion pictures arrive: eight 2048x2048 PNGs from a
// loopback server, each shown in its own widget as soon as it is delivered.
// One iteration is one arrival of all eight; its time is the slowest frame of
// that arrival (from the frame the downloads start to two frames after the last
// picture was first drawn); the counters give the slowest frame of all the
// arrivals, the slowest of the frames that drew a picture for the first time
// (its texture upload) and of the others, the median frame and how many frames
// in all took over 16 ms. The argument is NetLimits::max_picture_side:
// 512 is the game's, 2048 keeps the pictures at their own size (as before they were scaled down), so that every texture
// upload is a whole 16 MB picture.
//
// Needs a display: `xvfb-run -a -s "-screen 0 1280x720x24" build/dev/bench/picture_frames`.
#include <benchmark/benchmark.h>

#include <httplib.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wuseless-cast"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "Host.h"
#include "platform/core/Log.h"
#include "platform/gl/GameWindow.h"
#include "platform/net/Http.h"
#include "platform/ui/Widgets.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPictures = 8;
constexpr int kSide = 2048;

void append_bytes(void* out, void* data, int size) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// Picture n: a smooth two-way gradient in its own hue, as a promotion's artwork might be.
std::string picture_png(int n) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(kSide) * kSide * 4);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kSide + static_cast<std::size_t>(x)) * 4];
      p[0] = static_cast<std::uint8_t>(x * 255 / kSide);
      p[1] = static_cast<std::uint8_t>(y * 255 / kSide);
      p[2] = static_cast<std::uint8_t>(n * 30);
      p[3] = 255;
    }
  std::string out;
  stbi_write_png_to_func(append_bytes, &out, kSide, kSide, 4, px.data(), kSide * 4);
  return out;
}

// A canvas that does not scale (as the promo interstitial's), with eight 300x300 pictures in two rows.
std::string scene_file() {
  std::string widgets;
  for (int i = 0; i < kPictures; ++i)
    widgets += std::string(i ? "," : "") + R"({"name": "P)" + std::to_string(i) +
               R"(", "components": [{"class": "RectLayout", "anchor_min": [0, 1, 0], "anchor_max": [0, 1, 0],
                 "size": [300, 300, 0], "offset": [)" +
               std::to_string(170 + (i % 4) * 310) + ", " + std::to_string(-190 - (i / 4) * 310) +
               R"(, 0]}, {"class": "RawImage"}]})";
  const fs::path file = fs::temp_directory_path() / ("furrow_picture_frames_" + std::to_string(::getpid()) + ".json");
  std::ofstream(file) << R"({"objects": [{"name": "Canvas", "components": [{"class": "Canvas"}], "children": [)"
                      << widgets << "]}]}";
  return file.string();
}

void PicturesArriving(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  furrow::set_log_echo(false);
  std::vector<std::string> pngs;
  for (int i = 0; i < kPictures; ++i) pngs.push_back(picture_png(i));
  httplib::Server server;
  server.Get(R"(/p(\d+)\.png)", [&](const httplib::Request& req, httplib::Response& res) {
    res.set_content(pngs[static_cast<std::size_t>(std::stoi(req.matches[1].str())) % pngs.size()], "image/png");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });

  furrow::HostOptions o;
  o.prefs_file = ":memory:";
  furrow::Host host(o);
  host.start();
  const std::string scene = scene_file();
  host.load(scene);
  fs::remove(scene);
  furrow::GameWindow window;
  std::string why;
  if (!window.open(host.world(), "bench", 1280, 720, why)) {
    state.SkipWithError(why.c_str());
  } else {
    host.net().limits().max_picture_side = static_cast<int>(state.range(0));
    std::vector<furrow::RawImage*> images = host.world().find_components<furrow::RawImage>();
    for (int i = 0; i < 30; ++i) host.step();
    double worst_of_all = 0, frames = 0, shown = 0, over_16ms = 0;
    double worst_drawing_new = 0, worst_other = 0;  // frames that drew a picture first, and the rest
    std::vector<double> all_frames;
    int round = 0;
    for (auto _ : state) {
      std::vector<std::shared_ptr<furrow::Download>> downloads;
      for (int i = 0; i < kPictures; ++i)
        downloads.push_back(furrow::http_get(
            host.world(),
            "http://127.0.0.1:" + std::to_string(port) + "/p" + std::to_string(round * kPictures + i) + ".png",
            furrow::Body::Picture));
      ++round;
      double worst = 0;
      int after_last = -1;       // frames drawn since every download was done
      bool new_picture = false;  // set since the last frame, so this frame draws it first
      while (after_last < 2) {
        const Clock::time_point start = Clock::now();
        host.step();
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        worst = std::max(worst, took);
        double& of_kind = new_picture ? worst_drawing_new : worst_other;
        of_kind = std::max(of_kind, took);
        new_picture = false;
        all_frames.push_back(took);
        over_16ms += took > 0.016 ? 1 : 0;
        ++frames;
        bool all_done = true;
        for (std::size_t i = 0; i < downloads.size(); ++i) {
          if (!downloads[i]->is_done()) all_done = false;
          else if (!images[i]->picture && downloads[i]->picture()) {
            images[i]->set_picture(downloads[i]->picture());
            new_picture = true;
          }
        }
        if (all_done) ++after_last;
      }
      for (std::size_t i = 0; i < images.size(); ++i) {
        shown += images[i]->picture ? 1 : 0;
        images[i]->set_picture(nullptr);
      }
      state.SetIterationTime(worst);
      worst_of_all = std::max(worst_of_all, worst);
    }
    std::nth_element(all_frames.begin(), all_frames.begin() + static_cast<std::ptrdiff_t>(all_frames.size() / 2),
                     all_frames.end());
    state.counters["worst_frame_ms"] = worst_of_all * 1000;
    state.counters["median_frame_ms"] = all_frames.empty() ? 0 : all_frames[all_frames.size() / 2] * 1000;
    state.counters["frames_per_arrival"] = frames / static_cast<double>(state.iterations());
    state.counters["worst_new_picture_frame_ms"] = worst_drawing_new * 1000;
    state.counters["worst_other_frame_ms"] = worst_other * 1000;
    state.counters["frames_over_16ms"] = over_16ms;
    state.counters["pictures_shown"] = shown / static_cast<double>(state.iterations());
  }
  server.stop();
  serving.join();
}
BENCHMARK(PicturesArriving)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
