#include <gtest/gtest.h>

#include "Autopilot.h"
#include "MenusGame.h"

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
}

TEST(BusRouteWalkthrough, AfterTheFarmLevelsTheRouteStartsAtItsOwnFirstStopAndPaysEachStopOnce) {
  MenusGame game;
  ASSERT_EQ(play_walkthrough(game, "bus_route_after_the_farm.script"), "");
}

}  // namespace
}  // namespace furrow::testing
