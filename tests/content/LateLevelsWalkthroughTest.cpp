// Levels 10 to 14 played through their walkthroughs in a stand-in of the
// gameplay scene that holds only the shared objects these levels use.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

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
  ASSERT_TRUE(fs::exists(play)) << "no walkthrough " << name;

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
  ASSERT_TRUE(r.ok) << name << ":" << r.line << ": " << r.expectation << "\n  seen: " << r.seen << "\n  " << situation(host);
  // A level built right never trips the game code: no exception in a hook, no physics complaint.
  for (const std::string& line : log.lines())
    for (const char* tag : {"SCENE:", "GAME:", "ROUTINE:", "PHYSICS:", "VEHICLE:", "CALL:"})
      EXPECT_NE(line.rfind(tag, 0), 0u) << line;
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
