// furrow: the game. A window where there is a display, the headless demo elsewhere.
#include <sys/resource.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <tuple>

#include "AdsPlan.h"
#include "Autopilot.h"
#include "Autoplay.h"
#include "BenchBehaviours.h"
#include "ContentChecker.h"
#include "Host.h"
#include "PromoCheck.h"
#include "Script.h"
#include "platform/core/DesktopOpener.h"
#include "platform/core/Log.h"
#include "platform/render/GameWindow.h"
#include "platform/render/Overlays.h"

namespace {

long peak_rss_kib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void print_stats(const furrow::Host::FrameTimes& s) {
  std::printf("stats: frames %llu, mean %.1f us, worst %.1f us per frame, peak resident %.1f MB\n",
              static_cast<unsigned long long>(s.frames), s.frames ? s.total_us / static_cast<double>(s.frames) : 0.0,
              s.worst_us, static_cast<double>(peak_rss_kib()) / 1024.0);
  std::printf("stats: the first frame ended at %.3f ms of the monotonic clock, the last at %.3f ms\n",
              s.first_frame_end_ms, s.last_frame_end_ms);
  if (furrow::BenchShuttle::total_enters > 0)
    std::printf("stats: checkpoint enters %d\n", furrow::BenchShuttle::total_enters);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Furrow: tractor missions on a farm, a bus route, and a vehicle shop."};
  furrow::HostOptions options;
  bool headless = false;
  bool stats = false;
  std::uint64_t frames = 0;
  std::string content_dir, data_dir, script_file, scene;
  cli.add_option("--data-dir", data_dir,
                 "Where saved progress is kept (default: $FURROW_DATA_DIR, else the XDG data directory)");
  cli.add_option("--content", content_dir, "The game's content folder (default: the shipped content)");
  bool window = false;
  cli.add_flag("--headless", headless, "Run without a window (the default where there is no display)");
  cli.add_flag("--window", window, "Open a window (the default where there is a display)");
  cli.add_option("--frames", frames, "Run this many frames, then exit (0: until the game quits)");
  cli.add_option("--script", script_file, "Play a script (see the README) and exit 0 when every expectation held");
  cli.add_option("--scene", scene, "Start at this scene (a name of the build order, or a scene file)");
  bool autoplay = false;
  cli.add_flag("--autoplay", autoplay,
               "Play the whole ladder of levels, 0 to 14, from an empty store (in memory unless --data-dir is given), "
               "and print a line per level");
  cli.add_flag("--stats", stats,
               "At exit, print frames run, mean and worst time per frame, peak memory, and when the first and last "
               "frames ended");
  std::string ad_fill;
  cli.add_option("--ad-fill", ad_fill,
                 "How the desktop ad clients answer, e.g. admob=ready,applovin=none,startapp=ready,videoads=none"
                 " (all=none; latency=FRAMES, close=FRAMES); default: every client fills");
  std::string promo_host;
  std::string ads_switch_host;
  cli.add_option("--promo-host", promo_host,
                 "Fetch the promotion catalogue from this server for this run (http://host:port; the path stays)");
  cli.add_option("--ads-switch-host", ads_switch_host,
                 "Fetch the ads-switch list from this server for this run (http://host:port; the path stays)");
  CLI::App* check =
      cli.add_subcommand("check", "Check the content: every reference, tag, child and component the game needs");

  CLI::App* promo = cli.add_subcommand("promo", "The studio's promotion tools")->require_subcommand(1);
  CLI::App* promo_check =
      promo->add_subcommand("check",
                            "Check a promotion catalogue or an ads-switch list before publishing it: every entry, "
                            "the order of the next games, every problem (exit status 1 when there is one, 2 when "
                            "nothing could be read)");
  furrow::PromoCheckOptions check_options;
  promo_check->add_option("FILE|URL", check_options.source, "The file, or its http:// or https:// address")->required();
  promo_check->add_option("--app-id", check_options.app_id,
                          "This game's store id, for the entries that are this game (default: the build's)");
  promo_check
      ->add_option("--turns", check_options.turns,
                   "Show this many turns of the rotation (default: one whole round, at most 50)")
      ->check(CLI::Range(1, 10000));
  promo_check->add_flag("--offline", check_options.offline,
                        "Read a file without the network: pictures are not downloaded, their addresses are checked");

  CLI::App* ads = cli.add_subcommand("ads", "The studio's ad tools")->require_subcommand(1);
  CLI::App* ads_plan = ads->add_subcommand(
      "plan",
      "Run the ad manager of the shipped scenes headless and print, for each ad place and each of the next calls, "
      "the network the rotation picks, whether it had an ad and what the fail-over showed");
  int plan_calls = 5;
  ads_plan->add_option("--calls", plan_calls, "Calls per ad place (default 5)")->check(CLI::Range(1, 1000));
  ads_plan->add_option("--ad-fill", ad_fill, "How the desktop ad clients answer, as for the game's --ad-fill");
  CLI11_PARSE(cli, argc, argv);

  if (*check) {
    furrow::set_log_echo(false);
    auto problems =
        furrow::check_content(content_dir.empty() ? furrow::default_content_dir() : std::filesystem::path(content_dir));
    for (const std::string& p : problems) std::printf("%s\n", p.c_str());
    std::printf("furrow check: %zu problem%s\n", problems.size(), problems.size() == 1 ? "" : "s");
    return problems.empty() ? 0 : 1;
  }

  if (*promo_check) {
    furrow::set_log_echo(false);
    furrow::HostOptions tool;
    tool.prefs_file = ":memory:";  // a check never touches a player's progress
    if (!content_dir.empty()) tool.content_dir = content_dir;
    furrow::Host host(tool);
    return furrow::run_promo_check(host, check_options, std::cout, std::cerr);
  }

  if (!data_dir.empty()) options.data_dir = data_dir;
  if (!content_dir.empty()) options.content_dir = content_dir;
  if (!ad_fill.empty()) {
    std::string why;
    std::optional<furrow::AdFill> fill = furrow::AdFill::parse(ad_fill, why);
    if (!fill) {
      std::fprintf(stderr, "furrow: --ad-fill: %s\n", why.c_str());
      return 2;
    }
    options.ad_fill = *fill;
  }
  for (auto [option, value, into] :
       {std::tuple{"--promo-host", &promo_host, &options.promo_servers.promotion},
        std::tuple{"--ads-switch-host", &ads_switch_host, &options.promo_servers.ads_switch}}) {
    if (value->empty()) continue;
    std::string why;
    if (!furrow::is_server_origin(*value, why)) {
      std::fprintf(stderr, "furrow: %s: %s\n", option, why.c_str());
      return 2;
    }
    *into = *value;
  }

  if (*ads_plan) {
    furrow::set_log_echo(false);
    options.prefs_file = ":memory:";  // the plan plays as a returning player, never over real progress
    furrow::Host host(options);
    furrow::AdsPlan plan;
    std::string why;
    if (!host.start() || !furrow::plan_ads(host, plan_calls, plan, why)) {
      std::fprintf(stderr, "furrow ads plan: %s\n", why.empty() ? "the build order does not read" : why.c_str());
      return 2;
    }
    furrow::print_ads_plan(plan, std::cout);
    return 0;
  }

  if (autoplay) {
    furrow::set_log_echo(false);  // one line per level, not the game's own lines
    // The demo plays from an empty store of its own, never over a player's progress,
    // unless a data folder is named.
    if (data_dir.empty()) options.prefs_file = ":memory:";
  }
  furrow::Host host(options);
  if (!host.start()) {
    // Said on the error stream too where the log is quiet (autoplay).
    if (!host.refusal().empty() && !furrow::log_echo()) std::fprintf(stderr, "furrow: %s\n", host.refusal().c_str());
    return 2;
  }
  if (!(scene.empty() ? host.load_index(0) : host.load(scene))) return 2;
  if (headless && window) {
    std::fprintf(stderr, "furrow: --headless and --window exclude each other\n");
    return 2;
  }
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  bool windowed = window || (!headless && ((display && *display) || (wayland && *wayland)));
  furrow::GameWindow game_window;
  if (windowed) {
    std::string why;
    if (!game_window.open(host.world(), host.app().product_name(), 1280, 720, why)) {
      std::fprintf(stderr, "furrow: can't open a window (%s)%s\n", why.c_str(), window ? "" : "; running headless");
      if (window) return 2;
      windowed = false;
    } else {
      furrow::install_overlays(game_window);
      if (!host.systems().audio.open_output()) std::fprintf(stderr, "furrow: playing without sound\n");
      // Taps on store links, the privacy policy and the social link open in the desktop's browser.
      host.app().set_url_opener([](const std::string& url) { furrow::open_with_desktop(url); });
      game_window.ui().load_picture = [&host](const std::string& name) { return host.load_picture(name); };
      // In a window a full-screen ad stays long enough to be seen, or until its close control.
      if (ad_fill.empty()) host.ad_clients().fill().auto_close_frames = 240;
    }
  }

  if (autoplay) {
    furrow::PlayerAutopilot autopilot;
    int won = furrow::run_autoplay(host, autopilot, host.content_dir() / "walkthroughs",
                                   [](const std::string& line) { std::printf("%s\n", line.c_str()); });
    std::printf("autoplay: %d of 15 levels won\n", won);
    if (stats) print_stats(host.frame_times());
    return won == 15 ? 0 : 1;
  }

  if (!script_file.empty()) {
    furrow::Script parsed_script;
    std::string error;
    if (!furrow::read_script(script_file, parsed_script, error)) {
      std::fprintf(stderr, "furrow: %s\n", error.c_str());
      return 2;
    }
    auto* parsed = &parsed_script;
    furrow::PlayerAutopilot autopilot;
    furrow::ScriptRunner runner(host, &autopilot);
    runner.windowed = windowed;
    runner.screenshot = [&](const std::string& file) {
      std::string why;
      bool ok = game_window.screenshot(host.world(), file, 1, why);
      if (!ok) std::fprintf(stderr, "furrow: %s\n", why.c_str());
      return ok;
    };
    furrow::ScriptResult r = runner.run(*parsed);
    if (stats) print_stats(host.frame_times());
    if (!r.ok) {
      std::fprintf(stderr, "%s:%d: expected: %s\n  seen: %s\n", script_file.c_str(), r.line, r.expectation.c_str(),
                   r.seen.c_str());
      return 1;
    }
    std::printf("furrow: script passed (%zu commands, %llu frames)\n", parsed->commands.size(),
                static_cast<unsigned long long>(runner.frames_run()));
    return 0;
  }

  std::uint64_t limit = frames == 0 ? UINT64_MAX : frames;
  std::uint64_t ran = 0;
  auto last = std::chrono::steady_clock::now();
  while (ran < limit && !host.app().quit_requested()) {
    if (windowed) {
      // In a window the frame time is measured (vsync paces it), within sane bounds.
      auto now = std::chrono::steady_clock::now();
      float dt = std::chrono::duration<float>(now - last).count();
      last = now;
      host.step(std::clamp(dt, 0.001f, 0.1f));
    } else {
      host.step();
    }
    ++ran;
  }
  std::printf("furrow: ran %llu frames\n", static_cast<unsigned long long>(ran));
  if (stats) print_stats(host.frame_times());
  return 0;
}
