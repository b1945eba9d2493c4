/*
 * Exercises GamePlayController on a generated route with real scene loading, so restart and the
 * main menu replace the scene as they do in play. A test starts the route at a saved stop, steps
 * frames, and then either raises the controller's static flags, which it consumes on a later
 * frame, or calls its click methods directly. Results are read from panels, labels, preferences,
 * the time scale and the active stops. A new scene's controller needs a frame to start, so checks
 * on its start follow at least one step.
 */
#include <gtest/gtest.h>

#include "BusRouteScene.h"

using furrow::GamePlayController;
using furrow::Text;
using furrow::Vec3;
using furrow::testing::BusRoute;
using furrow::testing::RouteOptions;

namespace {

// A paused world runs at this scale rather than at zero, so a little game time still passes: 600
// frames at 60 a second add only 0.001 seconds. The value is compared exactly.
constexpr float kFrozen = 0.0001f;

void expect_near(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

}  // namespace

TEST(BusRouteController, StartMakesTheChosenBusAtTheSavedStopAndFollowsIt) {
  BusRoute r;
  GamePlayController::MissionFailed = true;  // left over from an earlier scene
  // The world is left frozen on purpose, as after a restart from a pause, to show that starting
  // restores normal speed as well as clearing the failure flag.
  r.f.world().set_time_scale(kFrozen);
  r.start(2, 1);
  r.f.step();

  furrow::SceneObject* bus = r.bus();
  ASSERT_NE(bus, nullptr);
  EXPECT_EQ(bus->name(), "Coach");  // Bus[SV]
  // Start2 stands at (20, 0, 10) turned 180 degrees, so position and rotation both tell it from
  // the first start point.
  expect_near(bus->transform().position(), r.f.at("Starts/Start2").transform().position());
  expect_near(bus->transform().euler(), {0, 180, 0});
  EXPECT_EQ(r.active_stops(), "2");
  EXPECT_EQ(r.f.get<furrow::FollowCamera>("Camera").target.get(), bus);
  EXPECT_EQ(r.f.world().time().time_scale, 1.0f);
  EXPECT_FALSE(GamePlayController::MissionFailed);
}

TEST(BusRouteController, SoundSettingAtStartSetsTheVolume) {
  struct Case {
    int sound;
    float volume;
  };
  // Only 0 and 1 are acted on here: 0 gives full volume and 1 silence, while 5 leaves the earlier
  // 0.3 untouched.
  for (Case c : {Case{0, 1.0f}, Case{1, 0.0f}, Case{5, 0.3f}}) {
    BusRoute r;
    r.f.world().set_master_volume(0.3f);
    r.f.prefs().set_int("Sound", c.sound);
    r.start(0, 0);
    r.f.step();
    EXPECT_EQ(r.f.world().master_volume(), c.volume) << "Sound = " << c.sound;
  }
}

TEST(BusRouteController, CountdownShowsRoundedWholeSecondsWithTwoDigits) {
  struct Case {
    int frame;  // frames since the start, at 60 a second
    const char* label;
  };
  BusRoute r;
  r.start(0, 0);
  int at = 0;
  // The clock begins at 65 seconds and rounds to the nearest whole one. Frame 3444 is 57.4 seconds
  // in, leaving 7.6, shown as 08; frame 3520 leaves about 6.33, shown as 06; frame 3894 leaves
  // 0.1, shown as 00 with no failure yet.
  for (Case c : {Case{1, "65"}, Case{60, "64"}, Case{3444, "08"}, Case{3520, "06"}, Case{3894, "00"}}) {
    r.f.step(c.frame - at);
    at = c.frame;
    EXPECT_EQ(r.time_label(), c.label) << "after " << c.frame << " frames";
  }
  EXPECT_FALSE(r.f.active("UI/Failed"));
}

TEST(BusRouteController, RunningOutOfTimeShowsTheFailedPanelOnceWithZero) {
  BusRoute r;
  r.start(0, 0);
  r.f.advance(64.9);
  EXPECT_FALSE(r.f.active("UI/Failed"));

  // Brings the total to 65.1 seconds, just past the limit. The label then reads a single 0, unlike
  // the 00 that rounding gives shortly before.
  r.f.advance(0.2);
  EXPECT_TRUE(r.f.active("UI/Failed"));
  EXPECT_EQ(r.time_label(), "0");
  EXPECT_EQ(r.f.world().time().time_scale, kFrozen);
  EXPECT_TRUE(GamePlayController::MissionFailed);

  // Handled once: hiding the panel and thawing play does not bring it back.
  r.f.at("UI/Failed").set_active(false);
  r.f.world().set_time_scale(1.0f);
  r.f.advance(5);
  EXPECT_FALSE(r.f.active("UI/Failed"));
  EXPECT_EQ(r.f.world().time().time_scale, 1.0f);
  EXPECT_EQ(r.time_label(), "0");
}

TEST(BusRouteController, ABoardingReportMovesOnOneStopExceptAtTheLast) {
  struct Case {
    int stop;
    const char* after;
  };
  // With 12 stops, indices 0 to 11, a report at 9 moves on to 10, while one at 10 is consumed but
  // leaves 10 active. Twelve start points are needed because a saved stop without one falls back
  // to stop 0.
  for (Case c : {Case{0, "1"}, Case{2, "3"}, Case{9, "10"}, Case{10, "10"}}) {
    BusRoute r;
    r.start(c.stop, 0, RouteOptions{.stops = 12, .start_points = 12});
    r.f.step();
    GamePlayController::ShowNextStop = true;
    r.f.step();
    EXPECT_EQ(r.active_stops(), c.after) << "report at stop " << c.stop;
    EXPECT_FALSE(GamePlayController::ShowNextStop) << "report at stop " << c.stop;
  }
}

TEST(BusRouteController, TwoBoardingsInOneFrameMoveOnOneStop) {
  BusRoute r;
  r.start(2, 0);
  r.f.step();
  // Both collisions arrive before the controller's next frame. They share one boolean flag, so the
  // second adds nothing, and the ten further frames show that no second move was kept for later.
  r.f.world().send_collision_enter(r.f.at("Route/Stop2/Alice"), *r.bus());
  r.f.world().send_collision_enter(r.f.at("Route/Stop2/Bob"), *r.bus());
  r.f.step();
  EXPECT_EQ(r.active_stops(), "3");
  r.f.step(10);
  EXPECT_EQ(r.active_stops(), "3");
}

TEST(BusRouteController, EveryCompletedStopPaysFiveThousandWhateverTheTimeLeft) {
  BusRoute r;
  r.f.prefs().set_int("PlayerCoin", 100);
  r.start(1, 0);
  r.f.step();

  struct Case {
    double drive;  // seconds before the stop completes
    const char* time_left;
    int coins;
  };
  // The first stop has 65 seconds and each later one 70, so the labels come from 65 - 3, 70 - 60
  // and 70 - 0.5. The frame that handles the completion also counts, which takes the last from
  // 69.5 to about 69.48, rounded to 69. The pay is 5000 each time.
  for (Case c : {Case{3, "62", 5100}, Case{60, "10", 10100}, Case{0.5, "69", 15100}}) {
    r.f.advance(c.drive);
    GamePlayController::MissionComplete = true;
    r.f.step();
    EXPECT_FALSE(GamePlayController::MissionComplete);
    EXPECT_TRUE(r.f.active("UI/Complete"));
    EXPECT_EQ(r.f.get<Text>("UI/Complete/Earning").text, "5000");
    EXPECT_EQ(r.f.get<Text>("UI/Complete/TimeCost").text, c.time_left);
    EXPECT_EQ(r.f.prefs().get_int("PlayerCoin"), c.coins);
    EXPECT_EQ(r.f.world().time().time_scale, kFrozen);
    // Thaws the clock and moves to the next stop; without it the following case would advance a
    // frozen world.
    r.controller().OnClickNext();
  }
}

TEST(BusRouteController, TheRouteLeavesTheFarmLaddersLevelAndLockAlone) {
  struct Case {
    int lock, sm, stop;
  };
  // The stop differs from SM in each case, so a controller that took its place from SM would
  // activate the wrong one. The lock values lie below, at and above the stop or SM in turn, and
  // none may change.
  for (Case c : {Case{0, 0, 2}, Case{5, 7, 2}, Case{2, 14, 7}, Case{15, 3, 10}}) {
    BusRoute r;
    r.f.prefs().set_int("lock", c.lock);
    r.f.prefs().set_int("SM", c.sm);
    r.start(c.stop, 0, RouteOptions{.stops = 12, .start_points = 12});
    r.f.step();
    EXPECT_EQ(r.active_stops(), std::to_string(c.stop)) << "the place is the route's own, not SM";
    r.controller().MissionCompleteFun();
    r.controller().OnClickNext();
    r.f.step();
    EXPECT_EQ(r.f.prefs().get_int("lock"), c.lock) << "lock " << c.lock << ", stop " << c.stop;
    EXPECT_EQ(r.f.prefs().get_int("SM"), c.sm) << "SM " << c.sm << ", stop " << c.stop;
  }
}

TEST(BusRouteController, CompletingAStopSavesTheOneAfterItAndNextDrivesOnWithSeventySeconds) {
  BusRoute r;
  r.start(3, 0);
  r.f.advance(20);
  r.controller().MissionCompleteFun();
  // The next stop is saved on completion, before Next is pressed, so leaving at this point loses
  // no progress. Next then only moves play on and must not advance the saved value again.
  EXPECT_EQ(r.f.prefs().get_int("RouteStop"), 4);
  furrow::Vec3 bus_at = r.bus()->transform().position();

  r.controller().OnClickNext();
  EXPECT_EQ(r.f.prefs().get_int("RouteStop"), 4);
  EXPECT_FALSE(r.f.active("UI/Complete"));
  EXPECT_EQ(r.active_stops(), "4");
  EXPECT_EQ(r.f.world().time().time_scale, 1.0f);
  r.f.step();
  EXPECT_EQ(r.time_label(), "70");
  expect_near(r.bus()->transform().position(), bus_at);  // the scene is not reloaded
}

TEST(BusRouteController, RestartDropsTheCameraAndBeginsAgainAfterThePaidStop) {
  BusRoute r;
  // Eight start points are needed so that stop 4 has one; with the default four the restart would
  // fall back to stop 0.
  r.start(3, 0, RouteOptions{.stops = 12, .start_points = 8});
  r.f.step();
  r.controller().MissionCompleteFun();
  r.controller().OnClickNext();  // stop 3 is paid; on to stop 4
  // A boarding report moves play to stop 5 but saves nothing. The store still holds 4 from the
  // completion of stop 3, and that is where the restart begins.
  GamePlayController::ShowNextStop = true;
  r.f.step();
  EXPECT_EQ(r.active_stops(), "5");

  furrow::SceneObject& cam = r.f.at("Camera");
  r.controller().OnClickRestart();
  // The camera is switched off and marked for destruction within the click itself, ahead of the
  // reload at the end of the frame.
  EXPECT_FALSE(cam.active_self());
  EXPECT_TRUE(cam.destroy_pending());
  r.f.step();  // the scene reloads at the end of the frame
  r.f.step();  // and its controller starts
  EXPECT_EQ(r.f.world().current_scene_name(), "BusRoute");
  EXPECT_EQ(r.active_stops(), "4");
  expect_near(r.bus()->transform().position(), r.f.at("Starts/Start4").transform().position());
  EXPECT_EQ(r.time_label(), "65");
}

TEST(BusRouteController, AStopPaysOncePerPassOfTheRoute) {
  struct Case {
    const char* name;
    bool restart_after_next;  // restart from the pause panel on the following stop
    bool menu_instead_of_next;
  };
  for (Case c : {Case{"reported twice", false, false}, Case{"restarted after Next", true, false},
                 Case{"left for the menu", false, true}}) {
    SCOPED_TRACE(c.name);
    BusRoute r;
    r.f.prefs().set_int("PlayerCoin", 100);
    r.start(1, 0);
    r.f.step();
    // Reports the same completion twice, by a direct call and by the flag handled on the next
    // frame. Only one payment may follow: 100 becomes 5100, not 10100.
    GamePlayController::MissionComplete = true;
    r.controller().MissionCompleteFun();
    r.f.step();
    EXPECT_EQ(r.f.prefs().get_int("PlayerCoin"), 5100);
    if (c.menu_instead_of_next) {
      r.controller().OnClickMainMenu();
      r.f.step(2);
      ASSERT_NE(r.f.world().find_path("Menu"), nullptr);
      // Loading the route again stands for returning from the menu. Only the preferences carry
      // over, so the saved stop alone must keep stop 1 from being paid twice.
      ASSERT_TRUE(r.f.world().load_scene({.name = "BusRoute"}));
    } else {
      r.controller().OnClickNext();
      if (c.restart_after_next) {
        r.controller().OnclickPause();
        r.controller().OnClickRestart();
      }
    }
    // Two frames cover the longest path, a reload and then the new controller's start.
    r.f.step(2);
    EXPECT_EQ(r.active_stops(), "2") << "the paid stop is not driven again";
    // Stop 2 has not been paid yet, so this completion must earn: 5100 becomes 10100.
    GamePlayController::MissionComplete = true;  // whatever completes the stop now
    r.f.step();
    EXPECT_EQ(r.f.prefs().get_int("PlayerCoin"), 10100);
  }
}

TEST(BusRouteController, TheLastStopCompletesTheRouteAndNextBeginsItAgainAtTheFirst) {
  BusRoute r;
  r.f.prefs().set_int("PlayerCoin", 700);
  // With four stops, index 3 is the last. Completing it pays as usual, 700 to 5700, but opens the
  // route panel instead of the stop panel and sets the saved place back to 0.
  r.start(3, 1, RouteOptions{.stops = 4, .start_points = 4});
  r.f.advance(10);
  GamePlayController::MissionComplete = true;
  r.f.step();
  EXPECT_TRUE(r.f.active("UI/RouteComplete"));
  EXPECT_FALSE(r.f.active("UI/Complete"));
  EXPECT_EQ(r.f.get<Text>("UI/RouteComplete/Coins").text, "5700");
  EXPECT_EQ(r.f.prefs().get_int("RouteStop"), 0);
  EXPECT_EQ(r.f.world().time().time_scale, kFrozen);
  // At the frozen scale these 100 seconds of frames amount to 0.01 seconds of play.
  r.f.step(6000);  // the clock is held: no "Time is up" behind the panel
  EXPECT_FALSE(r.f.active("UI/Failed"));

  // Here Next loads the scene afresh instead of driving on, so the clock reads 65 rather than 70
  // and the bus stands at the first start point.
  r.controller().OnClickNext();
  r.f.step(2);
  EXPECT_EQ(r.active_stops(), "0");
  expect_near(r.bus()->transform().position(), r.f.at("Starts/Start0").transform().position());
  EXPECT_EQ(r.time_label(), "65");
  EXPECT_EQ(r.f.world().time().time_scale, 1.0f);
  EXPECT_EQ(r.f.prefs().get_int("PlayerCoin"), 5700) << "the earnings are kept";
  EXPECT_FALSE(r.f.log().contains_text("GAME:"));
}

TEST(BusRouteController, ThePauseButtonDoesNothingWhileAPanelCoversPlay) {
  for (const char* panel : {"UI/Complete", "UI/Failed", "UI/RouteComplete", "UI/Pause"}) {
    SCOPED_TRACE(panel);
    BusRoute r;
    r.start(0, 0);
    r.f.step();
    r.f.at(panel).set_active(true);
    r.f.world().set_time_scale(kFrozen);
    r.controller().OnclickPause();
    // The pause panel may be visible only in the case that showed it by hand; for the others the
    // click must not open it.
    EXPECT_EQ(r.f.active("UI/Pause"), std::string(panel) == "UI/Pause");
  }
  // Over the stop-complete panel and after Next, no pause panel shows while the clock runs.
  BusRoute r;
  r.start(1, 0);
  r.f.step();
  r.controller().MissionCompleteFun();
  r.controller().OnclickPause();
  r.controller().OnClickNext();
  r.f.advance(2);
  EXPECT_FALSE(r.f.active("UI/Pause"));
  // Two seconds off the 70 granted by Next, which proves that the clock kept running.
  EXPECT_EQ(r.time_label(), "68");
}

TEST(BusRouteController, TheBalanceStopsAtTheLargestSavedIntegerInsteadOfWrapping) {
  BusRoute r;
  // Only 3647 below the largest 32-bit integer, so adding 5000 would overflow. The second
  // completion starts from the limit itself and must leave it there.
  r.f.prefs().set_int("PlayerCoin", 2147480000);
  r.start(1, 0);
  r.f.step();
  r.controller().MissionCompleteFun();
  EXPECT_EQ(r.f.prefs().get_int("PlayerCoin"), 2147483647);
  r.controller().OnClickNext();
  r.controller().MissionCompleteFun();
  EXPECT_EQ(r.f.prefs().get_int("PlayerCoin"), 2147483647);
}

TEST(BusRouteController, PauseFreezesAndResumeThaws) {
  BusRoute r;
  r.start(0, 0);
  r.f.step();
  r.controller().OnclickPause();
  EXPECT_TRUE(r.f.active("UI/Pause"));
  EXPECT_EQ(r.f.world().time().time_scale, kFrozen);
  r.f.step(600);  // ten seconds in a frozen world
  // The label would read 55 if those ten seconds counted in full.
  EXPECT_EQ(r.time_label(), "65");
  r.controller().OnClickResume();
  EXPECT_FALSE(r.f.active("UI/Pause"));
  EXPECT_EQ(r.f.world().time().time_scale, 1.0f);
}

TEST(BusRouteController, MainMenuLoadsTheLowerCaseMenuName) {
  BusRoute r;
  r.start(0, 0);
  r.f.step();
  r.controller().OnClickMainMenu();
  r.f.step();
  // Finding the menu's object and no longer finding the controller shows that the route was
  // replaced, not merely covered.
  EXPECT_NE(r.f.world().find_path("Menu"), nullptr);
  EXPECT_EQ(r.f.world().find_path("Controller"), nullptr);
}

TEST(BusRouteController, SavedChoicesOutsideTheListsAreLoggedAndTheFirstBusOrStopIsUsed) {
  struct Case {
    int stop, sv;
    const char* logged;
    const char* active;
    const char* bus;
  };
  // A stop needs both a mission and a start point. The default route has 12 missions but 4 start
  // points, so 7 is refused although its mission exists. Stop and bus are checked separately: a
  // bad SV still keeps stop 1, and a bad stop still keeps the Coach.
  for (Case c :
       {Case{7, 0, "saved RouteStop = 7 has no stop and start point (Missions holds 12, StartP 4); starting at stop 0",
             "0", "Bus"},
        Case{-1, 1, "saved RouteStop = -1 has no stop and start point", "0", "Coach"},
        Case{20, 0, "saved RouteStop = 20 has no stop and start point", "0", "Bus"},
        Case{1, 7, "saved SV = 7 has no bus (Bus holds 2); driving bus 0", "1", "Bus"},
        Case{1, 99, "saved SV = 99 has no bus", "1", "Bus"}, Case{1, -1, "saved SV = -1 has no bus", "1", "Bus"}}) {
    BusRoute r;
    r.start(c.stop, c.sv);
    r.f.step();
    EXPECT_TRUE(r.f.log().contains_text(c.logged)) << "stop " << c.stop << ", SV " << c.sv;
    ASSERT_NE(r.bus(), nullptr);
    EXPECT_EQ(r.bus()->name(), c.bus);
    EXPECT_EQ(r.active_stops(), c.active);
    EXPECT_EQ(r.f.prefs().get_int("RouteStop"), c.stop) << "the store is left alone";
    // With the frame already stepped this makes 60, one second of play, so the clock runs normally
    // after the fallback.
    r.f.step(59);
    EXPECT_EQ(r.time_label(), "64");
  }
}
