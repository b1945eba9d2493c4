// Runs one scene headless for a number of frames, with the benchmark scenes'
// behaviours (behaviours/BenchBehaviours.h) known besides the game's, which the game
// itself does not know. bench/instructions.sh counts its instructions per frame.
//
//   scene_runner --scene bench/scenes/small.scene.json --frames 10000 [--stats] [--data-dir DIR]
//
// --scene takes a scene file or a scene's build name ("gameplay"); without --data-dir the
// saved store is one in memory, so a run never touches a player's progress.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchBehaviours.h"
#include "Host.h"

int main(int argc, char** argv) {
  CLI::App cli{"Runs a scene headless, the benchmark scenes' behaviours included"};
  std::string scene, data_dir;
  std::uint64_t frames = 600;
  bool stats = false;
  cli.add_option("--scene", scene, "a scene file or a scene's build name")->required();
  cli.add_option("--frames", frames, "frames to run (the scene may quit sooner)")->capture_default_str();
  cli.add_option("--data-dir", data_dir, "the folder of the saved store (default: a store in memory)");
  cli.add_flag("--stats", stats, "print the frame times, the peak memory and the checkpoint enters");
  CLI11_PARSE(cli, argc, argv);

  furrow::register_bench_types();
  furrow::HostOptions options;
  if (data_dir.empty()) options.prefs_file = ":memory:";
  else options.data_dir = data_dir;
  furrow::Host host(options);
  if (!host.start() || !host.load(scene)) return 2;
  const std::uint64_t ran = host.run_frames(frames);
  std::printf("scene_runner: ran %llu frames\n", static_cast<unsigned long long>(ran));
  if (stats) {
    furrow::print_frame_stats(host.frame_times());
    std::printf("stats: checkpoint enters %d\n", furrow::BenchShuttle::total_enters);
  }
  return 0;
}
