// A run of the game itself: the host and its first scene, a window where one is
// wanted, then the ladder of levels, a script, or frames until the game quits.
#pragma once

#include "CommandLine.h"
#include "Host.h"

namespace furrow {

// Plays as the command line asks; returns the process's exit status.
int run_game(const CommandLine& command, HostOptions options);

}  // namespace furrow
