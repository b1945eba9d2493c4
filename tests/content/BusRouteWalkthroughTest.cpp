#include <gtest/gtest.h>

#include "Autopilot.h"
#include "MenusGame.h"
#include "platform/audio/Audio.h"

namespace furrow::testing {
namespace {

TEST(BusRouteWalkthrough, TwoStopsFromTheFirstLaunchEachPayFiveThousand) {
  MenusGame game;
  ASSERT_TRUE(game.host->load_index(0));
  PlayerAutopilot pilot;
  ScriptRunner runner(*game.host, &pilot);
  ScriptResult r = MenusGame::play(read_text(content_file("walkthroughs/bus_route.script")), runner);
  ASSERT_TRUE(r.ok) << "line " << r.line << ": " << r.expectation << "\n  seen: " << r.seen;
  EXPECT_EQ(game.host->prefs().get_int("PlayerCoin"), 100 + 2 * 5000);
  // Heard on the way: each boarding, the coins of each stop, the HUD's clicks; no failure.
  struct Heard {
    const char* source;
    int times;
  };
  for (const Heard& h : {Heard{"Sounds/Board", 2}, Heard{"Sounds/Coins", 2}, Heard{"Sounds/Failed", 0}}) {
    SceneObject* o = game.host->world().find_path(h.source);
    ASSERT_NE(o, nullptr) << h.source;
    EXPECT_EQ(o->get_component<AudioSource>()->times_started(), h.times) << h.source;
  }
  EXPECT_GT(game.host->world().find_path("Sounds/Click")->get_component<AudioSource>()->times_started(), 0);
}

}  // namespace
}  // namespace furrow::testing
