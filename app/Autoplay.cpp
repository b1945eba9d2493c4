/*
 * Plays a start script to reach level 0, then one script per level, and counts the wins. Each
 * level begins from the state the one before it left in the same host, reached through the Next
 * button, so the run ends at the first level that is lost or whose button does not react.
 * read_script does the loading and parsing for each of these scripts.
 */
#include "Autoplay.h"

#include <cstdio>

#include "Host.h"
#include "Script.h"
#include "platform/core/Files.h"
#include "platform/ui/Button.h"
#include "platform/ui/Widgets.h"

namespace furrow {

namespace {

constexpr int kLevels = 15;
constexpr const char* kComplete = "HUD/CompletePanel";
constexpr const char* kNext = "HUD/CompletePanel/Next";
constexpr const char* kTimer = "HUD/Gameplay/Timer";

}  // namespace

bool read_script(const std::filesystem::path& file, Script& out, std::string& why) {
  std::string text;
  if (!read_whole_file(file, text, why)) return false;
  std::string err;
  auto parsed = parse_script(text, err);
  if (!parsed) {
    why = file.filename().string() + ": " + err;
    return false;
  }
  // `out` is written only after a clean parse; on failure the caller's script is untouched and
  // `why` names the file.
  out = std::move(*parsed);
  return true;
}

int run_autoplay(Host& host, Autopilot& pilot, const std::filesystem::path& dir,
                 const std::function<void(const std::string&)>& report) {
  auto play = [&](const std::filesystem::path& file, std::string& why) {
    Script s;
    if (!read_script(file, s, why)) return false;
    // A new runner per script, but always on the same host, so scene, progress and store carry
    // over from one script to the next.
    ScriptRunner runner(host, &pilot);
    ScriptResult r = runner.run(s);
    if (!r.ok)
      why = file.filename().string() + ":" + std::to_string(r.line) + ": " + r.expectation + " (seen: " + r.seen + ")";
    return r.ok;
  };
  std::string why;
  if (!play(dir / "autoplay_start.script", why)) {
    report("autoplay: could not reach level 0: " + why);
    return 0;
  }
  int won = 0;
  for (int level = 0; level < kLevels; ++level) {
    char name[32];
    std::snprintf(name, sizeof name, "level%02d.play", level);
    bool ok = play(dir / name, why);
    SceneObject* panel = host.world().find_path(kComplete);
    // A script that held is not enough for a win: the complete panel must also be up at its end.
    ok = ok && panel && panel->active_in_hierarchy();
    std::string left = "?";
    if (SceneObject* t = host.world().find_path(kTimer))
      if (Text* text = t->get_component<Text>()) left = text->text;
    std::string line = "level " + std::to_string(level) + ": " + (ok ? "won" : "lost") + ", " + left +
                       " s left, lock " + std::to_string(host.prefs().get_int("lock"));
    if (!ok) line += " (" + why + ")";
    report(line);
    if (!ok) break;
    ++won;
    // Only levels 0 to 13 press Next; after level 14 there is nothing to go on to, and the count
    // stands at 15.
    if (level + 1 < kLevels) {
      SceneObject* next = host.world().find_path(kNext);
      Button* b = next ? next->get_component<Button>() : nullptr;
      if (!b || !b->press()) {
        report("autoplay: the Next button did not react");
        break;
      }
      for (int i = 0; i < 3; ++i) host.step();  // the scene reloads at the end of the frame
    }
  }
  return won;
}

}  // namespace furrow
