// `furrow --headless --autoplay`: plays the whole ladder of farm levels, 0 to
// 14, from one store, the way a player would: through the menus into level 0,
// then each level's walkthrough and the Next button. Prints a line per level.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace furrow {

class Host;
class Autopilot;

// Returns the number of levels won; `report` receives one line per level.
int run_autoplay(Host& host, Autopilot& pilot, const std::filesystem::path& walkthroughs,
                 const std::function<void(const std::string&)>& report);

// Reads and parses a script file; false with why.
struct Script;
bool read_script(const std::filesystem::path& file, Script& out, std::string& why);

}  // namespace furrow
