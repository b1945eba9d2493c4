// furrow: the game. A window where there is a display, the headless demo elsewhere.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <tuple>

#include "Host.h"
#include "platform/core/Log.h"

int main(int argc, char** argv) {
  CLI::App cli{"Furrow: tractor missions on a farm, a bus route, and a vehicle shop."};
  furrow::HostOptions options;
  bool headless = false;
  std::uint64_t frames = 0;
  std::string content_dir;
  std::string data_dir;
  cli.add_option("--data-dir", data_dir, "Where saved progress is kept (default: $FURROW_DATA_DIR, else the XDG data directory)");
  cli.add_option("--content", content_dir, "The game's content folder (default: the shipped content)");
  std::string promo_host;
  std::string ads_switch_host;
  cli.add_option("--promo-host", promo_host,
                 "Fetch the promotion catalogue from this server for this run (http://host:port; the path stays)");
  cli.add_option("--ads-switch-host", ads_switch_host,
                 "Fetch the ads-switch list from this server for this run (http://host:port; the path stays)");
  cli.add_flag("--headless", headless, "Run without a window");
  cli.add_option("--frames", frames, "With --headless: run this many frames, then exit (0: until the game quits)");
  CLI11_PARSE(cli, argc, argv);

  if (!data_dir.empty()) options.data_dir = data_dir;
  if (!content_dir.empty()) options.content_dir = content_dir;
  for (auto [option, value, into] : {std::tuple{"--promo-host", &promo_host, &options.promo_servers.promotion},
                                     std::tuple{"--ads-switch-host", &ads_switch_host, &options.promo_servers.ads_switch}}) {
    if (value->empty()) continue;
    std::string why;
    if (!furrow::is_server_origin(*value, why)) {
      std::fprintf(stderr, "furrow: %s: %s\n", option, why.c_str());
      return 2;
    }
    *into = *value;
  }

  furrow::Host host(options);
  if (!host.start()) return 2;
  if (!host.load_index(0)) return 2;
  (void)headless;
  std::uint64_t ran = host.run_frames(frames == 0 ? UINT64_MAX : frames);
  std::printf("furrow: ran %llu frames\n", static_cast<unsigned long long>(ran));
  return 0;
}
