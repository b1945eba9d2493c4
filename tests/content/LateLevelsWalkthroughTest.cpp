// Levels 10 to 14 played through their walkthroughs in a stand-in of the
// gameplay scene that holds only the shared objects these levels use.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "Autopilot.h"
#include "Autoplay.h"
#include "Host.h"
#include "Script.h"
#include "gameplay/gameplaycontroller.h"
#include "platform/core/Log.h"
#include "platform/ui/Widgets.h"

namespace furrow {
namespace {

namespace fs = std::filesystem;

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// What a player would see when a step of the walkthrough did not work out.
std::string situation(Host& host) {
  World& w = host.world();
  std::string s;
  if (SceneObject* v = current_player_vehicle(w)) {
    Vec3 p = v->transform().position();
    char buf[96];
    std::snprintf(buf, sizeof buf, "vehicle '%s' at (%.1f, %.1f, %.1f)", v->path().c_str(), static_cast<double>(p.x),
                  static_cast<double>(p.y), static_cast<double>(p.z));
    s += buf;
  } else {
    s += "no vehicle under player control";
  }
  if (gameplaycontroller* gc = gameplaycontroller::instance.get())
    s += ", count " + std::to_string(gc->CheckpointCounter) + " of " + std::to_string(gc->targetValue);
  if (SceneObject* t = w.find_path("HUD/Gameplay/Timer"))
    if (Text* text = t->get_component<Text>()) s += ", timer " + text->text;
  return s;
}

class LateLevel : public ::testing::TestWithParam<int> {};

TEST_P(LateLevel, TheWalkthroughWinsTheLevelBeforeTheCountdownRunsOut) {
  const int level = GetParam();
  char name[32];
  std::snprintf(name, sizeof name, "level%02d.play", level);
  fs::path play = fs::path(FURROW_CONTENT_SOURCE_DIR) / "walkthroughs" / name;
  if (const char* dev = std::getenv("DEV_PLAY")) {  // DEVTRACE
    if (std::atoi(std::getenv("DEV_LEVEL")) != level) GTEST_SKIP();
    play = dev;
  }
  if (!fs::exists(play)) GTEST_SKIP() << "no walkthrough " << name;

  set_log_echo(false);
  LogCapture log;
  HostOptions o;
  o.content_dir = FURROW_CONTENT_SOURCE_DIR;
  o.prefs_file = ":memory:";
  Host host(o);
  ASSERT_TRUE(host.start());
  host.prefs().set_int("SM", level);
  host.prefs().set_int("lock", level);
  ASSERT_TRUE(host.load((fs::path(FURROW_TEST_SOURCE_DIR) / "content/data/late_levels.scene.json").string()))
      << joined(log.lines());
  host.step();  // the scene starts

  Script script;
  std::string why;
  ASSERT_TRUE(read_script(play, script, why)) << why;
  PlayerAutopilot pilot;
  ScriptRunner runner(host, &pilot);
  ScriptResult r = runner.run(script);
  std::printf("DEVTRACE end: %s, frames %llu\n", situation(host).c_str(), static_cast<unsigned long long>(runner.frames_run()));
  ASSERT_TRUE(r.ok) << name << ":" << r.line << ": " << r.expectation << "\n  seen: " << r.seen << "\n  " << situation(host);
  for (const std::string& line : log.lines()) EXPECT_EQ(line.rfind("SCENE:", 0), std::string::npos) << line;
  EXPECT_EQ(host.prefs().get_int("lock"), level + 1);
  // Won with time to spare: the countdown shows at least a tenth of the level's time.
  gameplaycontroller* gc = gameplaycontroller::instance.get();
  ASSERT_NE(gc, nullptr);
  EXPECT_GE(gc->TimeCounter, 0.1f * static_cast<float>(gc->MissionTime[static_cast<std::size_t>(level)]))
      << situation(host);
}

INSTANTIATE_TEST_SUITE_P(Levels, LateLevel, ::testing::Range(10, 15),
                         [](const auto& p) { return "Level" + std::to_string(p.param); });

}  // namespace
}  // namespace furrow
