// Scripted play: a line-based script that plays the game with the inputs a
// player has and checks what a player would see.
//
//   # comment
//   wait 2.5                    real seconds of play (frames of 1/60 s)
//   frames 30
//   click Canvas/Menu/Play      fails if the button is inactive, hidden or not interactable
//   tap Canvas/Levels/Level3    a click at the middle of the object on screen, through hit
//                               testing: whatever is there reacts, or nothing does
//   key down Left | key up Left
//   axis Vertical 1
//   drive-to Level0/Checkpoint3 [TIMEOUT]    steer the current player vehicle there
//   walk-to Level1/Farmer [TIMEOUT]          walk the current walker there
//   set pref lock 4
//   expect log "mission complete fun"
//   expect active Canvas/Complete yes|no
//   expect text Canvas/HUD/Timer "07"
//   expect pref lock 5
//   expect scene gameplay
//   screenshot shots/menu.png   (windowed runs only)
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace furrow {

class Host;

struct ScriptCommand {
  int line = 0;
  std::string verb;               // "wait", "click", "expect log", "key down", ...
  std::vector<std::string> args;  // quoted arguments without their quotes
  std::string text;               // the line as written
};

struct Script {
  std::vector<ScriptCommand> commands;
};

// Parses a script; on failure returns nothing and sets `error` to "line N: why".
std::optional<Script> parse_script(std::string_view text, std::string& error);

struct ScriptResult {
  bool ok = true;
  int line = 0;
  std::string expectation;  // the line that failed
  std::string seen;         // what was seen instead
};

// Something that can drive the player's vehicle or walker towards a point.
class Autopilot {
 public:
  virtual ~Autopilot() = default;
  // Steps the game until arrival (true) or timeout (false, with what was seen).
  virtual bool drive_to(Host& host, const std::string& path, double timeout, std::string& seen) = 0;
  virtual bool walk_to(Host& host, const std::string& path, double timeout, std::string& seen) = 0;
};

class ScriptRunner {
 public:
  explicit ScriptRunner(Host& host, Autopilot* autopilot = nullptr) : host_(host), autopilot_(autopilot) {}
  ScriptResult run(const Script& script);
  bool windowed = false;  // screenshots need a window
  std::function<bool(const std::string&)> screenshot;
  // Frames played by the script, the autopilot's included.
  std::uint64_t frames_run() const;

 private:
  bool step_seconds(double seconds);
  void frame();
  Host& host_;
  Autopilot* autopilot_;
  std::uint64_t start_frame_ = 0;
};

}  // namespace furrow
