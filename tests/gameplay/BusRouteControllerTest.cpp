#include <gtest/gtest.h>

#include "BusRouteScene.h"

using furrow::GamePlayController;
using furrow::Text;
using furrow::Vec3;
using furrow::testing::BusRoute;
using furrow::testing::RouteOptions;

namespace {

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
  r.f.world().set_time_scale(kFrozen);
  r.start(2, 1);
  r.f.step();

  furrow::SceneObject* bus = r.bus();
  ASSERT_NE(bus, nullptr);
  EXPECT_EQ(bus->name(), "Coach");  // Bus[SV]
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
  for (Case c : {Case{0, "1"}, Case{2, "3"}, Case{9, "10"}, Case{10, "10"}}) {
    BusRoute r;
    r.start(c.stop, 0);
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
    r.controller().OnClickNext();
  }
}

TEST(BusRouteController, CompletingAStopRaisesLockButNeverLowersIt) {
  struct Case {
    int lock;
    int stop;
    int after;
  };
  for (Case c : {Case{5, 2, 5}, Case{3, 2, 3}, Case{2, 2, 3}, Case{0, 2, 3}, Case{0, 7, 8}}) {
    BusRoute r;
    r.f.prefs().set_int("lock", c.lock);
    r.start(c.stop, 0, RouteOptions{.stops = 12, .start_points = 8});
    r.f.step();
    r.controller().MissionCompleteFun();
    EXPECT_EQ(r.f.prefs().get_int("lock"), c.after) << "lock " << c.lock << ", stop " << c.stop;
  }
}

TEST(BusRouteController, NextSavesTheCompletedStopAndDrivesOnWithSeventySeconds) {
  BusRoute r;
  r.start(3, 0);
  r.f.advance(20);
  r.controller().MissionCompleteFun();
  furrow::Vec3 bus_at = r.bus()->transform().position();

  r.controller().OnClickNext();
  EXPECT_EQ(r.f.prefs().get_int("SM"), 3);
  EXPECT_FALSE(r.f.active("UI/Complete"));
  EXPECT_EQ(r.active_stops(), "4");
  EXPECT_EQ(r.f.world().time().time_scale, 1.0f);
  r.f.step();
  EXPECT_EQ(r.time_label(), "70");
  expect_near(r.bus()->transform().position(), bus_at);  // the scene is not reloaded
}

TEST(BusRouteController, RestartDropsTheCameraAndBeginsAgainAtTheSavedStop) {
  BusRoute r;
  r.start(3, 0);
  r.f.step();
  r.controller().MissionCompleteFun();
  r.controller().OnClickNext();  // saves SM = 3, drives on to stop 4
  GamePlayController::ShowNextStop = true;
  r.f.step();
  EXPECT_EQ(r.active_stops(), "5");

  furrow::SceneObject& cam = r.f.at("Camera");
  r.controller().OnClickRestart();
  EXPECT_FALSE(cam.active_self());
  EXPECT_TRUE(cam.destroy_pending());
  r.f.step();  // the scene reloads at the end of the frame
  r.f.step();  // and its controller starts
  EXPECT_EQ(r.f.world().current_scene_name(), "BusRoute");
  EXPECT_EQ(r.active_stops(), "3");
  expect_near(r.bus()->transform().position(), r.f.at("Starts/Start3").transform().position());
  EXPECT_EQ(r.time_label(), "65");
}

TEST(BusRouteController, NextAfterTheLastStopOnlySavesIt) {
  BusRoute r;
  r.start(3, 0, RouteOptions{.stops = 4, .start_points = 4});
  r.f.step();
  r.controller().MissionCompleteFun();
  r.f.log().clear();
  r.controller().OnClickNext();
  EXPECT_EQ(r.f.prefs().get_int("SM"), 3);
  EXPECT_EQ(r.active_stops(), "");
  GamePlayController::ShowNextStop = true;
  r.f.step(3);
  EXPECT_EQ(r.active_stops(), "");
  EXPECT_FALSE(r.f.log().contains_text("GAME:"));
}

TEST(BusRouteController, PauseFreezesAndResumeThaws) {
  BusRoute r;
  r.start(0, 0);
  r.f.step();
  r.controller().OnclickPause();
  EXPECT_TRUE(r.f.active("UI/Pause"));
  EXPECT_EQ(r.f.world().time().time_scale, kFrozen);
  r.f.step(600);  // ten seconds in a frozen world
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
  EXPECT_NE(r.f.world().find_path("Menu"), nullptr);
  EXPECT_EQ(r.f.world().find_path("Controller"), nullptr);
}

TEST(BusRouteController, SavedChoicesOutsideTheListsAreLoggedAndMakeNoBus) {
  struct Case {
    int sm, sv;
    const char* logged;
    const char* active;
  };
  for (Case c :
       {Case{7, 0, "saved SM = 7 has no start point (StartP holds 4)", "7"},
        Case{-1, 0, "saved SM = -1 has no start point", ""}, Case{20, 0, "saved SM = 20 has no start point", ""},
        Case{1, 9, "saved SV = 9 has no bus (Bus holds 2)", "1"}, Case{1, -3, "saved SV = -3 has no bus", "1"}}) {
    BusRoute r;
    r.start(c.sm, c.sv);
    r.f.step();
    EXPECT_TRUE(r.f.log().contains_text(c.logged)) << "SM " << c.sm << ", SV " << c.sv;
    EXPECT_EQ(r.bus(), nullptr);
    EXPECT_EQ(r.active_stops(), c.active);
    // Play goes on without a bus: the clock runs.
    r.f.step(59);
    EXPECT_EQ(r.time_label(), "64");
  }
}
