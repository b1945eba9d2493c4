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
constexpr int kLastStop = 10;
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
  CurrentMission = prefs.get_int(progress::kSM);
  CurrentVehical = prefs.get_int(progress::kSV);
  world().set_time_scale(1.0f);

  // The saved choices come from our own menus; a store changed by other means
  // must not bring the scene down, so a choice without an entry makes no bus.
  const std::string who = "GamePlayController on '" + object().path() + "': ";
  if (!in_range(Bus, CurrentVehical)) {
    log_error("GAME", who + "saved SV = " + std::to_string(CurrentVehical) + " has no bus (Bus holds " +
                          std::to_string(Bus.size()) + "); no bus is made");
  } else if (!in_range(StartP, CurrentMission) || !StartP[static_cast<std::size_t>(CurrentMission)]) {
    log_error("GAME", who + "saved SM = " + std::to_string(CurrentMission) + " has no start point (StartP holds " +
                          std::to_string(StartP.size()) + "); no bus is made");
  } else {
    const Transform& start = StartP[static_cast<std::size_t>(CurrentMission)]->transform();
    CurrentBus =
        instantiate(world(), Bus[static_cast<std::size_t>(CurrentVehical)], start.position(), start.rotation());
  }
  set_mission_active(CurrentMission, true);
  if (MainCamera) MainCamera->set_target(CurrentBus.get());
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
    if (CurrentMission != kLastStop) {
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

void GamePlayController::MissionCompleteFun() {
  PrefStore& prefs = world().prefs();
  Earning->set_text(std::to_string(kStopPay));
  prefs.set_int(progress::kPlayerCoin, prefs.get_int(progress::kPlayerCoin) + kStopPay);
  AudioSource::play(CoinsSound);
  timecost->set_text(gameplaycontroller::format_00(MissionTime));
  Levelcomplete->set_active(true);
  world().set_time_scale(kFrozen);
  progress::raise_lock(prefs, CurrentMission);
}

void GamePlayController::OnClickNext() {
  MissionTime = 70.0f;
  world().prefs().set_int(progress::kSM, CurrentMission);
  Levelcomplete->set_active(false);
  set_mission_active(CurrentMission, false);
  ++CurrentMission;
  set_mission_active(CurrentMission, true);
  world().set_time_scale(1.0f);
}

void GamePlayController::OnclickPause() {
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
