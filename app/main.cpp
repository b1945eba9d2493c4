// furrow: the game. A window where there is a display, the headless demo elsewhere;
// and the studio's tools (check, promo check, ads plan).
#include <cstdio>
#include <iostream>

#include "AdsPlan.h"
#include "CommandLine.h"
#include "ContentChecker.h"
#include "GameRun.h"
#include "Host.h"
#include "PromoCheck.h"
#include "platform/core/Log.h"

namespace {

int run_check(const furrow::CommandLine& c) {
  furrow::set_log_echo(false);
  auto problems = furrow::check_content(c.content_dir.empty() ? furrow::default_content_dir()
                                                              : std::filesystem::path(c.content_dir));
  for (const std::string& p : problems) std::printf("%s\n", p.c_str());
  std::printf("furrow check: %zu problem%s\n", problems.size(), problems.size() == 1 ? "" : "s");
  return problems.empty() ? 0 : 1;
}

int run_promo_check(const furrow::CommandLine& c) {
  furrow::set_log_echo(false);
  furrow::HostOptions tool;
  tool.prefs_file = ":memory:";  // a check never touches a player's progress
  if (!c.content_dir.empty()) tool.content_dir = c.content_dir;
  furrow::Host host(tool);
  return furrow::run_promo_check(host, c.promo_check, std::cout, std::cerr);
}

int run_ads_plan(const furrow::CommandLine& c, furrow::HostOptions options) {
  furrow::set_log_echo(false);
  options.prefs_file = ":memory:";  // the plan plays as a returning player, never over real progress
  furrow::Host host(options);
  furrow::AdsPlan plan;
  std::string why;
  if (!host.start() || !furrow::plan_ads(host, c.plan_calls, plan, why)) {
    std::fprintf(stderr, "furrow ads plan: %s\n", why.empty() ? "the build order does not read" : why.c_str());
    return 2;
  }
  furrow::print_ads_plan(plan, std::cout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  furrow::CommandLine command;
  if (std::optional<int> status = furrow::read_command_line(argc, argv, command)) return *status;
  // Refused before any store, scene or window is touched.
  if (std::string why = furrow::contradiction(command); !why.empty()) {
    std::fprintf(stderr, "furrow: %s\n", why.c_str());
    return 2;
  }
  if (command.subcommand == furrow::Subcommand::Check) return run_check(command);
  if (command.subcommand == furrow::Subcommand::PromoCheck) return run_promo_check(command);

  furrow::HostOptions options;
  if (!furrow::make_host_options(command, options)) return 2;
  if (command.subcommand == furrow::Subcommand::AdsPlan) return run_ads_plan(command, std::move(options));
  return furrow::run_game(command, std::move(options));
}
