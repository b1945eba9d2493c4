// What every fuzz target shares: quiet logging, and a hard stop (a finding)
// when the code under test breaks one of its own promises.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/core/Log.h"

namespace furrow::fuzz {

// A broken promise is reported like a crash, so libFuzzer keeps the input.
[[noreturn]] inline void broken(std::string_view what) {
  std::fprintf(stderr, "FUZZ FINDING: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

inline void expect(bool ok, std::string_view what) {
  if (!ok) broken(what);
}

// The log goes to captures only: a fuzz run writes millions of lines.
inline void quiet_log() { set_log_echo(false); }

}  // namespace furrow::fuzz
