// The shipped gameplay scene, played as a player would: every level starts
// cleanly, and every walkthrough in content/walkthroughs/ plays to its end
// (the levelNN ones win level NN; the skip_levelNN ones go straight to level NN's
// completion point, or past a step of its work, and win nothing; the others lose a level as
// their table row says).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Autopilot.h"
#include "Host.h"
#include "LevelGame.h"
#include "Script.h"
#include "gameplay/MapCamera.h"
#include "gameplay/gameplaycontroller.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/minimap/Minimap.h"
#include "platform/render/Renderers.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow {
namespace {

namespace fs = std::filesystem;

const fs::path kContent = FURROW_CONTENT_SOURCE_DIR;

// Engine errors carry a module tag ("SCENE: ...", "GAME: ...", "PHYSICS: ..."); game lines do not.
std::vector<std::string> engine_errors(const LogCapture& log) {
  static const std::regex tagged("^[A-Z]{2,}: .*");
  std::vector<std::string> out;
  for (const std::string& l : log.lines())
    if (std::regex_match(l, tagged)) out.push_back(l);
  return out;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += "  " + l + "\n";
  return s;
}

// A game on the shipped content with an in-memory store, started at one level.
using Game = testing::LevelGame;

std::string level_root(int level) { return "Levels/L" + std::to_string(level); }

TEST(GameplayScene, EveryLevelStartsAtItsAreaWithCameraMapAndHudOnItsVehicle) {
  for (int level = 0; level < gameplaycontroller::kLevelCount; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    LogCapture log;
    Game g(level, level);
    ASSERT_TRUE(g.host->load("gameplay")) << joined(log.lines());
    g.host->run_frames(120);

    for (int other = 0; other < gameplaycontroller::kLevelCount; ++other) {
      SceneObject* r = g.at(level_root(other));
      ASSERT_NE(r, nullptr) << other;
      EXPECT_EQ(r->active_self(), other == level) << other;
      Vec3 p = r->transform().position();
      EXPECT_EQ(p, (Vec3{static_cast<float>(other % 5 * 500), 0, static_cast<float>(other / 5 * 500)})) << other;
    }
    SceneObject& root = *g.at(level_root(level));
    ASSERT_GE(root.child_count(), 3);
    SceneObject* vehicle = root.child(0);
    EXPECT_EQ(g.world().find_path("Cameras/ChaseCam")->get_component<FollowCamera>()->target.get(), vehicle);
    EXPECT_EQ(g.world().find_path("Cameras/MapCam")->get_component<MapCamera>()->Target.get(), vehicle);
    EXPECT_EQ(g.world().find_path("Minimap")->get_component<MinimapController>()->player.get(), vehicle);
    EXPECT_FALSE(root.child(2)->active_self()) << "the revealed object waits for its mission point";
    SceneObject* scene_cam = g.at(level_root(level) + "/SceneCam");
    ASSERT_NE(scene_cam, nullptr);
    ASSERT_NE(scene_cam->get_component<Camera>(), nullptr);
    EXPECT_EQ(scene_cam->get_component<Camera>()->depth, 1);
    EXPECT_FALSE(scene_cam->active_self());
    if (SceneObject* drop_cam = g.at(level_root(level) + "/DropCam")) {
      ASSERT_NE(drop_cam->get_component<Camera>(), nullptr);
      EXPECT_EQ(drop_cam->get_component<Camera>()->depth, 2);
      EXPECT_FALSE(drop_cam->active_self());
    }

    // The briefing shows the level's own text, and on-foot controls only where the level starts on foot.
    auto& gc = *g.world().find_path("GameManager")->get_component<gameplaycontroller>();
    EXPECT_EQ(g.at("HUD/Mission/Text")->get_component<Text>()->text, gc.missionInstructions[level]);
    EXPECT_FALSE(gc.missionInstructions[level].empty());
    EXPECT_EQ(gc.missionsList.at(level).time, gc.MissionTime.at(level));
    EXPECT_EQ(gc.missionsList.at(level).isSliderOn, g.at("HUD/Gameplay/Progress")->active_self());
    EXPECT_EQ(g.at("HUD/Gameplay/Foot")->active_self(), level == 1 || level == 5);
    EXPECT_TRUE(g.at("HUD/Mission")->active_in_hierarchy());
    EXPECT_EQ(g.at("HUD/Gameplay/Timer")->get_component<Text>()->text,
              gameplaycontroller::format_00(static_cast<float>(gc.MissionTime[level])));
    EXPECT_EQ(engine_errors(log), std::vector<std::string>{});
  }
}

struct Walkthrough {
  std::string file;  // below content/walkthroughs/
  int level;
  int lock_after;  // the unlock level once it has played
};
void PrintTo(const Walkthrough& w, std::ostream* os) { *os << w.file << " (level " << w.level << ")"; }

// Every levelNN.play (it wins level NN), every skip_levelNN[_what].play (it leaves `lock` where it was),
// and the losing walkthroughs with the level each loses.
std::vector<Walkthrough> walkthroughs() {
  std::vector<Walkthrough> out;
  static const std::regex level_play("level([0-9]{2})\\.play|skip_level([0-9]{2})(_[a-z]+)?\\.play");
  std::smatch m;
  for (const auto& entry : fs::directory_iterator(kContent / "walkthroughs")) {
    std::string name = entry.path().filename().string();
    if (!std::regex_match(name, m, level_play)) continue;
    bool skip = m[2].matched;
    int level = std::stoi(skip ? m[2] : m[1]);
    out.push_back({name, level, skip ? level : level + 1});
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.file < b.file; });
  out.push_back({"lose_by_time.play", 0, 0});
  out.push_back({"lose_by_hazard.play", 2, 2});
  return out;
}

class Walkthroughs : public ::testing::TestWithParam<Walkthrough> {};

TEST_P(Walkthroughs, PlayToTheirEndAsWritten) {
  const Walkthrough& w = GetParam();
  std::ifstream in(kContent / "walkthroughs" / w.file, std::ios::binary);
  ASSERT_TRUE(in) << w.file;
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  auto script = parse_script(text.str(), error);
  ASSERT_TRUE(script) << w.file << ":" << error;

  LogCapture log;
  Game g(w.level, w.level);
  ASSERT_TRUE(g.host->load("gameplay")) << joined(log.lines());
  PlayerAutopilot autopilot;
  ScriptRunner runner(*g.host, &autopilot);
  ScriptResult r = runner.run(*script);
  EXPECT_TRUE(r.ok) << w.file << ":" << r.line << ": expected: " << r.expectation << "\n  seen: " << r.seen;
  EXPECT_EQ(g.host->prefs().get_int("lock"), w.lock_after);
  EXPECT_EQ(engine_errors(log), std::vector<std::string>{});

  // The level was heard: its won or lost sound, the sounds of its steps, and the HUD's click. A run that
  // skips the work neither wins nor loses, and does only some of the steps.
  const bool won = w.lock_after > w.level;
  const bool skip = w.file.rfind("skip_", 0) == 0;
  auto in_levels = [&](std::initializer_list<int> levels) {
    return won && std::find(levels.begin(), levels.end(), w.level) != levels.end();
  };
  struct Heard {
    const char* source;  // below Sounds/
    bool expected;
  };
  for (const Heard& h :
       {Heard{"Complete", won}, Heard{"Failed", !won && !skip}, Heard{"Hitch", in_levels({2, 4, 8, 10})},
        Heard{"Load", in_levels({7})}, Heard{"Unload", in_levels({0, 7, 11})},
        Heard{"Click", text.str().find("click HUD/") != std::string::npos}}) {
    if (skip && std::string_view(h.source) != "Complete" && std::string_view(h.source) != "Failed") continue;
    SceneObject* o = g.at(std::string("Sounds/") + h.source);
    ASSERT_TRUE(o && o->get_component<AudioSource>()) << h.source;
    EXPECT_EQ(o->get_component<AudioSource>()->times_started() > 0, h.expected) << h.source;
  }
}

INSTANTIATE_TEST_SUITE_P(Content, Walkthroughs, ::testing::ValuesIn(walkthroughs()),
                         [](const ::testing::TestParamInfo<Walkthrough>& p) {
                           std::string n = p.param.file.substr(0, p.param.file.find('.'));
                           std::replace_if(
                               n.begin(), n.end(), [](char c) { return !std::isalnum(c); }, '_');
                           return n;
                         });

}  // namespace
}  // namespace furrow
