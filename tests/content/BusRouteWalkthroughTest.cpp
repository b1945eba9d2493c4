#include <gtest/gtest.h>

#include "Autopilot.h"
#include "MenusGame.h"
#include "platform/audio/Audio.h"

namespace furrow::testing {
namespace {

// Plays a bus-route walkthrough of content/walkthroughs from the first launch; an
// empty string when every expectation held.
std::string play_walkthrough(MenusGame& game, const std::string& file) {
  if (!game.host->load_index(0)) return "the first scene did not load";
  PlayerAutopilot pilot;
  ScriptRunner runner(*game.host, &pilot);
  ScriptResult r = MenusGame::play(read_text(content_file("walkthroughs/" + file)), runner);
  return r.ok ? "" : "line " + std::to_string(r.line) + ": " + r.expectation + "\n  seen: " + r.seen;
}

TEST(BusRouteWalkthrough, TwoStopsFromTheFirstLaunchEachPayFiveThousand) {
  MenusGame game;
  ASSERT_EQ(play_walkthrough(game, "bus_route.script"), "");
  EXPECT_EQ(game.host->prefs().get_int("PlayerCoin"), 100 + 2 * 5000);
  // Heard on the way: each boarding, the coins of each stop, the HUD's clicks; no failure.
  struct Heard {
    const char* source;
    int least, most;  // times started
  };
  for (const Heard& h : {Heard{"Sounds/Board", 2, 2}, Heard{"Sounds/Coins", 2, 2}, Heard{"Sounds/Failed", 0, 0},
                         Heard{"Sounds/Click", 1, 100}}) {
    SceneObject* o = game.host->world().find_path(h.source);
    ASSERT_TRUE(o && o->get_component<AudioSource>()) << h.source;
    EXPECT_GE(o->get_component<AudioSource>()->times_started(), h.least) << h.source;
    EXPECT_LE(o->get_component<AudioSource>()->times_started(), h.most) << h.source;
  }
}

TEST(BusRouteWalkthrough, AfterTheFarmLevelsTheRouteStartsAtItsOwnFirstStopAndPaysEachStopOnce) {
  MenusGame game;
  ASSERT_EQ(play_walkthrough(game, "bus_route_after_the_farm.script"), "");
}

}  // namespace
}  // namespace furrow::testing
