/*
 * Turns the arguments into a CommandLine and answers questions about it. read_command_line must
 * come first, since it also sets the subcommand and frames_given, on which contradiction relies.
 * The parser itself checks only names, types and ranges; the text of the ad fill and of the two
 * server addresses is checked later, in make_host_options. Apart from wants_window, which also
 * reads the environment, the later functions decide from the struct alone.
 */
#include "CommandLine.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <tuple>

#include "platform/net/PromoHosts.h"

namespace furrow {

std::optional<int> read_command_line(int argc, char** argv, CommandLine& out) {
  // Each option is bound to a field of `out` and written during parse, so a field whose option is
  // not given keeps the default from the struct.
  CLI::App cli{"Furrow: tractor missions on a farm, a bus route, and a vehicle shop."};
  cli.add_option("--data-dir", out.data_dir,
                 "Where saved progress is kept (default: $FURROW_DATA_DIR, else the XDG data directory)");
  cli.add_option("--content", out.content_dir, "The game's content folder (default: the shipped content)");
  cli.add_flag("--headless", out.headless, "Run without a window (the default where there is no display)");
  cli.add_flag("--window", out.window, "Open a window (the default where there is a display)");
  // The handle is kept because the value alone cannot tell "--frames 0" from no --frames at all;
  // both leave 0 in the field.
  CLI::Option* frames =
      cli.add_option("--frames", out.frames, "Run this many frames, then exit (0: until the game quits)");
  cli.add_option("--script", out.script_file, "Play a script (see the README) and exit 0 when every expectation held");
  cli.add_option("--scene", out.scene, "Start at this scene (a name of the build order, or a scene file)");
  cli.add_flag("--autoplay", out.autoplay,
               "Play the whole ladder of levels, 0 to 14, from an empty store (in memory unless --data-dir is given), "
               "and print a line per level");
  cli.add_flag("--stats", out.stats,
               "At exit, print frames run, mean and worst time per frame, peak memory, and when the first and last "
               "frames ended");
  cli.add_option("--ad-fill", out.ad_fill,
                 "How the desktop ad clients answer, e.g. admob=ready,applovin=none,startapp=ready,videoads=none"
                 " (all=none; latency=FRAMES, close=FRAMES); default: every client fills");
  cli.add_option("--promo-host", out.promo_host,
                 "Fetch the promotion catalogue from this server for this run (http://host:port; the path stays)");
  cli.add_option("--ads-switch-host", out.ads_switch_host,
                 "Fetch the ads-switch list from this server for this run (http://host:port; the path stays)");
  CLI::App* check =
      cli.add_subcommand("check", "Check the content: every reference, tag, child and component the game needs");

  // Requiring a subcommand makes "furrow promo" alone a parse error, so it cannot fall through and
  // start the game.
  CLI::App* promo = cli.add_subcommand("promo", "The studio's promotion tools")->require_subcommand(1);
  CLI::App* promo_check =
      promo->add_subcommand("check",
                            "Check a promotion catalogue or an ads-switch list before publishing it: every entry, "
                            "the order of the next games, every problem (exit status 1 when there is one, 2 when "
                            "nothing could be read)");
  PromoCheckOptions& check_options = out.promo_check;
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
  ads_plan->add_option("--calls", out.plan_calls, "Calls per ad place (default 5)")->check(CLI::Range(1, 1000));
  // Writes the same field as the game's own --ad-fill, so the fill reaches make_host_options in
  // one place whichever side of "ads plan" it was given on.
  ads_plan->add_option("--ad-fill", out.ad_fill, "How the desktop ad clients answer, as for the game's --ad-fill");

  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help arrives here as an exception too: exit prints the help or the error and returns the
    // status, 0 for help and nonzero for an error.
    return cli.exit(e);
  }
  out.frames_given = frames->count() > 0;
  // An App converts to true when it was named in the arguments. The groups "promo" and "ads" need
  // no test of their own, since each requires its inner command.
  if (*check) out.subcommand = Subcommand::Check;
  if (*promo_check) out.subcommand = Subcommand::PromoCheck;
  if (*ads_plan) out.subcommand = Subcommand::AdsPlan;
  return std::nullopt;
}

namespace {

const char* subcommand_name(Subcommand s) {
  switch (s) {
    case Subcommand::Check: return "check";
    case Subcommand::PromoCheck: return "promo check";
    case Subcommand::AdsPlan: return "ads plan";
    case Subcommand::None: break;
  }
  return "";
}

}  // namespace

std::string contradiction(const CommandLine& c) {
  // Pairs of options that ask the one run for two different things.
  const bool script = !c.script_file.empty();
  // The first pair that matches gives the message, so --autoplay with both --script and --frames
  // is reported as --autoplay and --script. A script together with --scene is not in the table and
  // is allowed. As frames_given is used, "--frames 0" conflicts as well.
  const std::tuple<const char*, bool, const char*, bool> pairs[] = {
      {"--headless", c.headless, "--window", c.window},        {"--autoplay", c.autoplay, "--script", script},
      {"--autoplay", c.autoplay, "--scene", !c.scene.empty()}, {"--autoplay", c.autoplay, "--frames", c.frames_given},
      {"--script", script, "--frames", c.frames_given},
  };
  for (const auto& [a, has_a, b, has_b] : pairs)
    if (has_a && has_b) return std::string(a) + " and " + b + " exclude each other";
  if (c.subcommand == Subcommand::None) return {};
  // A studio tool plays no game: the options that ask for play, a window or the
  // frame statistics would be dropped without a word. --headless holds there (a tool
  // opens no window), and the options that only set where things come from (the
  // folders, the fill, the servers) are left to the tools that read them.
  const std::tuple<const char*, bool> game_only[] = {
      {"--window", c.window},        {"--autoplay", c.autoplay},   {"--script", script},
      {"--scene", !c.scene.empty()}, {"--frames", c.frames_given}, {"--stats", c.stats},
  };
  // The message is built from the tool's full name, for example "--stats and ads plan exclude each
  // other".
  for (const auto& [option, given] : game_only)
    if (given) return std::string(option) + " and " + subcommand_name(c.subcommand) + " exclude each other";
  return {};
}

GameMode choose_game_mode(const CommandLine& c) {
  // Autoplay is tested before the script, but the order decides nothing once contradiction has
  // refused the two together.
  if (c.autoplay) return GameMode::Autoplay;
  if (!c.script_file.empty()) return GameMode::Script;
  return GameMode::Frames;
}

bool wants_window(const CommandLine& c) {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A display variable that is set but empty counts as no display. --window wins over everything
  // else here; its clash with --headless is left to contradiction.
  return c.window || (!c.headless && ((display && *display) || (wayland && *wayland)));
}

// Options that were not given leave the host's defaults in place. The first wrong value ends the
// function, and `out` may by then hold some of the settings, so it should not be used after false.
bool make_host_options(const CommandLine& c, HostOptions& out) {
  if (!c.data_dir.empty()) out.data_dir = c.data_dir;
  if (!c.content_dir.empty()) out.content_dir = c.content_dir;
  if (!c.ad_fill.empty()) {
    std::string why;
    std::optional<AdFill> fill = AdFill::parse(c.ad_fill, why);
    if (!fill) {
      std::fprintf(stderr, "furrow: --ad-fill: %s\n", why.c_str());
      return false;
    }
    out.ad_fill = *fill;
  }
  // Each row ties an option's name, for the message, to its value and to the setting it fills. The
  // bindings are copies, but of pointers, so the assignment reaches `out` itself.
  for (auto [option, value, into] :
       {std::tuple{"--promo-host", &c.promo_host, &out.promo_servers.promotion},
        std::tuple{"--ads-switch-host", &c.ads_switch_host, &out.promo_servers.ads_switch}}) {
    // Empty means not given and must be skipped before the check, or a run without these options
    // would be put to the address test.
    if (value->empty()) continue;
    std::string why;
    if (!is_server_origin(*value, why)) {
      std::fprintf(stderr, "furrow: %s: %s\n", option, why.c_str());
      return false;
    }
    *into = *value;
  }
  return true;
}

}  // namespace furrow
