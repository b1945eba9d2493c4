// The furrow command line: what a run was asked for, as a plain struct, the
// options that cannot hold together, and which run that makes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Host.h"
#include "PromoCheck.h"

namespace furrow {

enum class Subcommand { None, Check, PromoCheck, AdsPlan };

struct CommandLine {
  std::string data_dir;     // empty: the default data folder
  std::string content_dir;  // empty: the shipped content
  bool headless = false;
  bool window = false;
  std::uint64_t frames = 0;  // 0: until the game quits
  bool frames_given = false;
  std::string script_file;  // empty: no script
  std::string scene;        // empty: the first scene of the build order
  bool autoplay = false;
  bool stats = false;
  std::string ad_fill;  // empty: every client fills
  std::string promo_host;
  std::string ads_switch_host;
  Subcommand subcommand = Subcommand::None;
  PromoCheckOptions promo_check;  // furrow promo check
  int plan_calls = 5;             // furrow ads plan
};

// What a run of the game itself does once its first scene is there.
enum class GameMode { Frames, Autoplay, Script };

// Reads the arguments. Returns the exit status when the run ends here (--help,
// an unknown option, a value out of range: said on the way), nothing otherwise.
std::optional<int> read_command_line(int argc, char** argv, CommandLine& out);

// Two options that cannot both hold ("--autoplay and --script exclude each other"),
// or empty. Decided from the arguments alone, before anything is opened or loaded.
std::string contradiction(const CommandLine& command);

GameMode choose_game_mode(const CommandLine& command);

// Whether the game opens a window: --window, else where a display exists, unless --headless.
bool wants_window(const CommandLine& command);

// The host's settings from the options; false after saying on the error stream which
// option is wrong and why (--ad-fill, --promo-host, --ads-switch-host).
bool make_host_options(const CommandLine& command, HostOptions& out);

}  // namespace furrow
