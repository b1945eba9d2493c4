#include "gameplay/GamePlayController.h"

#include "gameplay/gameplaycontroller.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "progress/SavedKeys.h"

namespace furrow {

namespace {

constexpr float kFrozen = 0.0001f;
constexpr int kLastBoardingStop = 10;  // a boarding here no longer moves the route on
constexpr int kStopPay = 5000;

template <class T>
bool in_range(const std::vector<T>& v, int i) {
  return i >= 0 && static_cast<std::size_t>(i) < v.size();
}

}  // namespace

void GamePlayController::reflect(Reflector<GamePlayController>& r) {
  r.field("Missions", &GamePlayController::Missions)
      .field("BusStops", &GamePlayController::BusStops)
      .field("Bus", &GamePlayController::Bus)
      .field("next", &GamePlayController::next)
      .field("StartP", &GamePlayController::StartP)
      .field("trafficSpawner", &GamePlayController::trafficSpawner)
      .field("TimeTxt", &GamePlayController::TimeTxt)
      .field("Earning", &GamePlayController::Earning)
      .field("timecost", &GamePlayController::timecost)
      .field("Pause", &GamePlayController::Pause)
      .field("LevelFailed", &GamePlayController::LevelFailed)
      .field("Levelcomplete", &GamePlayController::Levelcomplete)
      .field("gameplay", &GamePlayController::gameplay)
      .field("RouteComplete", &GamePlayController::RouteComplete)
      .field("Coins", &GamePlayController::Coins)
      .field("BoardSound", &GamePlayController::BoardSound)
      .field("CoinsSound", &GamePlayController::CoinsSound)
      .field("FailedSound", &GamePlayController::FailedSound)
      .operation("MissionCompleteFun", &GamePlayController::MissionCompleteFun)
      .operation("MissionFailedfun", &GamePlayController::MissionFailedfun)
      .operation("OnclickPause", &GamePlayController::OnclickPause)
      .operation("OnClickResume", &GamePlayController::OnClickResume)
      .operation("OnClickRestart", &GamePlayController::OnClickRestart)
      .operation("OnClickNext", &GamePlayController::OnClickNext)
      .operation("OnClickMainMenu", &GamePlayController::OnClickMainMenu);
}
FURROW_IMPLEMENT(GamePlayController)

void GamePlayController::on_enable() {
  SceneObject* cam = world().find_with_tag("MainCamera");
  MainCamera = Ref<FollowCamera>(cam ? cam->get_component<FollowCamera>() : nullptr);
}

void GamePlayController::on_start() {
  PrefStore& prefs = world().prefs();
  progress::apply_sound(world(), prefs.get_int(progress::kSound));
  MissionFailed = false;
  read_saved_choices();
  world().set_time_scale(1.0f);

  if (in_range(Bus, CurrentVehical) && has_start(CurrentMission)) {
    const Transform& start = StartP[static_cast<std::size_t>(CurrentMission)]->transform();
    CurrentBus =
        instantiate(world(), Bus[static_cast<std::size_t>(CurrentVehical)], start.position(), start.rotation());
  } else {
    log_error("GAME", "GamePlayController on '" + object().path() +
                          "': the route has no bus or no start point for its first stop; no bus is made");
  }
  set_mission_active(CurrentMission, true);
  if (MainCamera) MainCamera->set_target(CurrentBus.get());
}

bool GamePlayController::has_start(int stop) const {
  return in_range(StartP, stop) && StartP[static_cast<std::size_t>(stop)];
}

// The saved choices come from our own menus and this controller; a store changed
// by other means, or a route that has since grown shorter, must not leave the
// player on an empty road: such a choice is logged and the first bus or the first
// stop is used instead (the store itself is left alone).
void GamePlayController::read_saved_choices() {
  PrefStore& prefs = world().prefs();
  const std::string who = "GamePlayController on '" + object().path() + "': ";
  CurrentVehical = prefs.get_int(progress::kSV);
  if (!in_range(Bus, CurrentVehical)) {
    log_error("GAME", who + "saved SV = " + std::to_string(CurrentVehical) + " has no bus (Bus holds " +
                          std::to_string(Bus.size()) + "); driving bus 0");
    CurrentVehical = 0;
  }
  CurrentMission = prefs.get_int(progress::kRouteStop);
  if (!in_range(Missions, CurrentMission) || !has_start(CurrentMission)) {
    log_error("GAME", who + "saved RouteStop = " + std::to_string(CurrentMission) +
                          " has no stop and start point (Missions holds " + std::to_string(Missions.size()) +
                          ", StartP " + std::to_string(StartP.size()) + "); starting at stop 0");
    CurrentMission = 0;
  }
}

void GamePlayController::on_update() {
  // The panels show numbers as the tractor levels' countdown does ("00": 7.6 -> "08").
  if (MissionTime > 0) {
    MissionTime -= time().delta;
    TimeTxt->set_text(gameplaycontroller::format_00(MissionTime));
  } else if (!MissionFailed) {
    MissionFailedfun();
    TimeTxt->set_text("0");
    MissionFailed = true;
  }

  if (ShowNextStop) {
    ShowNextStop = false;
    AudioSource::play(BoardSound);
    if (CurrentMission != kLastBoardingStop) {
      set_mission_active(CurrentMission, false);
      ++CurrentMission;
      set_mission_active(CurrentMission, true);
    }
  }

  if (MissionComplete) {
    MissionComplete = false;
    MissionCompleteFun();
  }
}

void GamePlayController::set_mission_active(int index, bool active) {
  if (!in_range(Missions, index)) return;
  if (SceneObject* m = Missions[static_cast<std::size_t>(index)].get()) m->set_active(active);
}

void GamePlayController::MissionFailedfun() {
  LevelFailed->set_active(true);
  AudioSource::play(FailedSound);
  world().set_time_scale(kFrozen);
}

bool GamePlayController::last_stop() const {
  return !Missions.empty() && static_cast<std::size_t>(CurrentMission) + 1 >= Missions.size();
}

bool GamePlayController::panel_up() const {
  for (const ObjectRef* panel : {&Pause, &LevelFailed, &Levelcomplete, &RouteComplete})
    if (*panel && (*panel)->active_self()) return true;
  return false;
}

// A stop pays once: a second report for the same stop (its zone and the
// class-wide flag, say) changes nothing. The place saved here is the stop after
// it, so that a restart or a return from the menu never drives a paid stop again.
// The farm ladder's SM and lock are not the route's to change.
void GamePlayController::MissionCompleteFun() {
  if (paid_stop_ == CurrentMission) return;
  paid_stop_ = CurrentMission;
  PrefStore& prefs = world().prefs();
  Earning->set_text(std::to_string(kStopPay));
  progress::add_coins(prefs, kStopPay);
  AudioSource::play(CoinsSound);
  timecost->set_text(gameplaycontroller::format_00(MissionTime));
  route_done_ = last_stop();
  prefs.set_int(progress::kRouteStop, route_done_ ? 0 : CurrentMission + 1);
  if (route_done_ && RouteComplete) {
    if (Coins) Coins->set_text(std::to_string(prefs.get_int(progress::kPlayerCoin)));
    RouteComplete->set_active(true);
  } else {
    Levelcomplete->set_active(true);
  }
  world().set_time_scale(kFrozen);
}

void GamePlayController::OnClickNext() {
  if (route_done_) {
    OnClickRestart();  // the saved place is the first stop again
    return;
  }
  MissionTime = 70.0f;
  Levelcomplete->set_active(false);
  set_mission_active(CurrentMission, false);
  ++CurrentMission;
  set_mission_active(CurrentMission, true);
  world().set_time_scale(1.0f);
}

void GamePlayController::OnclickPause() {
  if (panel_up()) return;
  Pause->set_active(true);
  world().set_time_scale(kFrozen);
}

void GamePlayController::OnClickResume() {
  Pause->set_active(false);
  world().set_time_scale(1.0f);
}

void GamePlayController::OnClickRestart() {
  if (MainCamera) {
    SceneObject& cam = MainCamera->object();
    cam.set_active(false);
    world().destroy(cam);
  }
  world().request_scene({.name = {}, .index = world().current_scene_index()});
}

void GamePlayController::OnClickMainMenu() { world().request_scene({.name = "mainmenu"}); }

}  // namespace furrow
