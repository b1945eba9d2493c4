#include "GameRun.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "Autopilot.h"
#include "Autoplay.h"
#include "Script.h"
#include "platform/core/DesktopOpener.h"
#include "platform/core/Log.h"
#include "platform/gl/GameWindow.h"
#include "platform/gl/Overlays.h"

namespace furrow {

namespace {

enum class WindowOutcome { Open, Headless, Failed };

// Opens the window and wires the desktop to the game: overlays, sound, the browser
// for links, the content's pictures. Without --window a window that cannot open
// leaves the game headless.
WindowOutcome open_window(Host& host, GameWindow& window, const CommandLine& c) {
  std::string why;
  if (!window.open(host.world(), host.app().product_name(), 1280, 720, why)) {
    std::fprintf(stderr, "furrow: can't open a window (%s)%s\n", why.c_str(), c.window ? "" : "; running headless");
    return c.window ? WindowOutcome::Failed : WindowOutcome::Headless;
  }
  install_overlays(window);
  if (!host.systems().audio().open_output()) std::fprintf(stderr, "furrow: playing without sound\n");
  // Taps on store links, the privacy policy and the social link open in the desktop's browser.
  host.app().set_url_opener([](const std::string& url) { open_with_desktop(url); });
  window.ui().load_picture = [&host](const std::string& name) { return host.load_picture(name); };
  // In a window a full-screen ad stays long enough to be seen, or until its close control.
  if (c.ad_fill.empty()) host.ad_clients().fill().auto_close_frames = 240;
  return WindowOutcome::Open;
}

int play_ladder(Host& host, const CommandLine& c) {
  PlayerAutopilot autopilot;
  int won = run_autoplay(host, autopilot, host.content_dir() / "walkthroughs",
                         [](const std::string& line) { std::printf("%s\n", line.c_str()); });
  std::printf("autoplay: %d of 15 levels won\n", won);
  if (c.stats) print_frame_stats(host.frame_times());
  return won == 15 ? 0 : 1;
}

// `window` is null in a headless run: its script takes no screenshots.
int play_script(Host& host, GameWindow* window, const CommandLine& c) {
  Script script;
  std::string error;
  if (!read_script(c.script_file, script, error)) {
    std::fprintf(stderr, "furrow: %s\n", error.c_str());
    return 2;
  }
  PlayerAutopilot autopilot;
  ScriptRunner runner(host, &autopilot);
  runner.windowed = window != nullptr;
  if (window)
    runner.screenshot = [&host, window](const std::string& file) {
      std::string why;
      bool ok = window->screenshot(host.world(), file, 1, why);
      if (!ok) std::fprintf(stderr, "furrow: %s\n", why.c_str());
      return ok;
    };
  ScriptResult r = runner.run(script);
  if (c.stats) print_frame_stats(host.frame_times());
  if (!r.ok) {
    std::fprintf(stderr, "%s:%d: expected: %s\n  seen: %s\n", c.script_file.c_str(), r.line, r.expectation.c_str(),
                 r.seen.c_str());
    return 1;
  }
  std::printf("furrow: script passed (%zu commands, %llu frames)\n", script.commands.size(),
              static_cast<unsigned long long>(runner.frames_run()));
  return 0;
}

int play_frames(Host& host, bool windowed, const CommandLine& c) {
  std::uint64_t limit = c.frames == 0 ? UINT64_MAX : c.frames;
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
  if (c.stats) print_frame_stats(host.frame_times());
  return 0;
}

// `window` is null in a headless run.
int play(Host& host, GameWindow* window, const CommandLine& c) {
  switch (choose_game_mode(c)) {
    case GameMode::Autoplay: return play_ladder(host, c);
    case GameMode::Script: return play_script(host, window, c);
    case GameMode::Frames: break;
  }
  return play_frames(host, window != nullptr, c);
}

}  // namespace

int run_game(const CommandLine& c, HostOptions options) {
  if (c.autoplay) {
    set_log_echo(false);  // one line per level, not the game's own lines
    // The demo plays from an empty store of its own, never over a player's progress,
    // unless a data folder is named.
    if (c.data_dir.empty()) options.prefs_file = ":memory:";
  }
  Host host(options);
  if (!host.start()) {
    // Said on the error stream too where the log is quiet (autoplay).
    if (!host.refusal().empty() && !log_echo()) std::fprintf(stderr, "furrow: %s\n", host.refusal().c_str());
    return 2;
  }
  if (!(c.scene.empty() ? host.load_index(0) : host.load(c.scene))) return 2;
  GameWindow window;  // after the host: closes first
  if (wants_window(c)) {
    switch (open_window(host, window, c)) {
      case WindowOutcome::Open: return play(host, &window, c);
      case WindowOutcome::Failed: return 2;
      case WindowOutcome::Headless: break;
    }
  }
  return play(host, nullptr, c);
}

}  // namespace furrow
