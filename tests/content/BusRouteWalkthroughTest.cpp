#include <gtest/gtest.h>

#include "Autopilot.h"
#include "MenusGame.h"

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
}

}  // namespace
}  // namespace furrow::testing
