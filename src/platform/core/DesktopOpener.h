// Opening an address with the desktop's own opener (xdg-open) in windowed
// runs: the store page of a promoted game, the privacy policy, a social link.
//
// NOTE: the address is handed to the opener as one argument of its own, with
// no shell between (posix_spawn), and only as http or https: a store address
// becomes the store's web page first, anything else is refused. What reaches
// the opener cannot run a command or name a local file, whatever a downloaded
// catalogue put in it.
#pragma once

#include <string>
#include <string_view>

namespace furrow {

// The web address the desktop opens for `url`: http(s) as it is,
// market://details?id=X, amzn://apps/android?p=X and itms-apps://... as their
// stores' web pages; empty for anything else (and for blanks or control characters).
std::string desktop_address(std::string_view url);

// Starts `opener` (found on PATH unless it names a path) with the desktop
// address of `url` as its only argument and returns at once; false, with a
// logged error, when the address is refused or the opener cannot start.
bool open_with_desktop(std::string_view url, const std::string& opener = "xdg-open");

}  // namespace furrow
