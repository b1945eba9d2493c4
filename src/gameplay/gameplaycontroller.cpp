/*
 * Runs a tractor level from the saved selection to its end panel. on_start wires the chosen
 * level's objects and starts the briefing routine, which later starts the countdown. on_update
 * polls CheckpointCounter, MissionCompete and ShowMap, so writers of those fields get their effect
 * on a later poll rather than at once. Both the target match and the countdown's end set
 * GameOverbool, which stops the target match from completing afterwards. The level number passes
 * between scenes through the preference store, not through this object.
 */
#include "gameplay/gameplaycontroller.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "ads/TovaloSdk.h"
#include "gameplay/CheckpointHelper.h"
#include "gameplay/tractorCon.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "progress/SavedKeys.h"

namespace furrow {

// TimeLeftTxt and FailReasonTxt are not marked Required, so the code tests them before use.
// MissionFailedFun is overloaded, and the cast picks the version without arguments for the
// operation table.
void gameplaycontroller::reflect(Reflector<gameplaycontroller>& r) {
  r.field("missionsList", &gameplaycontroller::missionsList)
      .field("missionCompletepanal", &gameplaycontroller::missionCompletepanal, Required)
      .field("failedpanel", &gameplaycontroller::failedpanel, Required)
      .field("CompleteSound", &gameplaycontroller::CompleteSound)
      .field("FailedSound", &gameplaycontroller::FailedSound)
      .field("pausepanel", &gameplaycontroller::pausepanel, Required)
      .field("gameplaypanel", &gameplaycontroller::gameplaypanel, Required)
      .field("Missions", &gameplaycontroller::Missions, Required)
      .field("Sliderer", &gameplaycontroller::Sliderer, Required)
      .field("GrainBTNs", &gameplaycontroller::GrainBTNs, Required)
      .field("missionsPanel", &gameplaycontroller::missionsPanel, Required)
      .field("cf", &gameplaycontroller::cf, Required)
      .field("tc", &gameplaycontroller::tc, Required)
      .field("plogh", &gameplaycontroller::plogh, Required)
      .field("sedr", &gameplaycontroller::sedr, Required)
      .field("wtnk", &gameplaycontroller::wtnk, Required)
      .field("pflg", &gameplaycontroller::pflg, Required)
      .field("rber", &gameplaycontroller::rber, Required)
      .field("Cam", &gameplaycontroller::Cam, Required)
      .field("MAPCanvas", &gameplaycontroller::MAPCanvas, Required)
      .field("MAP", &gameplaycontroller::MAP, Required)
      .field("TimeTxt", &gameplaycontroller::TimeTxt, Required)
      .field("missionText", &gameplaycontroller::missionText, Required)
      .field("SLLI", &gameplaycontroller::SLLI, Required)
      .field("TimeLeftTxt", &gameplaycontroller::TimeLeftTxt)
      .field("FailReasonTxt", &gameplaycontroller::FailReasonTxt)
      .field("missionInstructions", &gameplaycontroller::missionInstructions)
      .field("MissionCompete", &gameplaycontroller::MissionCompete)
      .field("CheckpointCounter", &gameplaycontroller::CheckpointCounter)
      .field("ShowBtn", &gameplaycontroller::ShowBtn)
      .field("ShowMap", &gameplaycontroller::ShowMap)
      .field("MissionTime", &gameplaycontroller::MissionTime)
      .field("currentMission", &gameplaycontroller::currentMission)
      .field("TimeCounter", &gameplaycontroller::TimeCounter)
      .field("GameOverbool", &gameplaycontroller::GameOverbool)
      .field("targetValue", &gameplaycontroller::targetValue)
      .operation("MissionCompleteFun", &gameplaycontroller::MissionCompleteFun)
      .operation("MissionFailedFun", static_cast<void (gameplaycontroller::*)()>(&gameplaycontroller::MissionFailedFun))
      .operation("UpdateMarker", &gameplaycontroller::UpdateMarker)
      .operation("StopTimerCoroutine", &gameplaycontroller::StopTimerCoroutine)
      .operation("OnClickPause", &gameplaycontroller::OnClickPause)
      .operation("OnClickResume", &gameplaycontroller::OnClickResume)
      .operation("OnClickRestart", &gameplaycontroller::OnClickRestart)
      .operation("OnClickMainMenu", &gameplaycontroller::OnClickMainMenu)
      .operation("OnClickNext", &gameplaycontroller::OnClickNext)
      .operation("OnClickGrains", &gameplaycontroller::OnClickGrains);
}
FURROW_IMPLEMENT(gameplaycontroller)

namespace {

// Ad sequences: 0 pause, 1 navigation, 2 mission end. Skipped when no manager exists.
void show_ad(int sequence) {
  if (TovaloSdk* sdk = TovaloSdk::Instance()) sdk->ShowSequence(sequence);
}

// What each level switches at start-up, in order, and its progress target.
struct LevelSwitch {
  // A pointer to member names the field, not an object, so one shared table serves any controller
  // instance.
  ObjectRef gameplaycontroller::*object;
  bool on;
};
struct LevelRow {
  std::vector<LevelSwitch> switches;
  int target;
};

// The row index is the level number, so rows must stay in level order and number kLevelCount.
// Level 5, for example, turns plogh and cf on and tc off, with a target of 25. An object that a
// row does not mention keeps the state it already has.
const std::array<LevelRow, gameplaycontroller::kLevelCount>& level_table() {
  using G = gameplaycontroller;
  static const std::array<LevelRow, G::kLevelCount> table{{
      {{{&G::cf, false}, {&G::Sliderer, false}}, 100},                    // 0
      {{{&G::cf, true}, {&G::tc, false}, {&G::Sliderer, false}}, 100},    // 1
      {{{&G::cf, false}, {&G::tc, true}, {&G::Sliderer, false}}, 100},    // 2
      {{{&G::cf, false}, {&G::Sliderer, false}}, 100},                    // 3
      {{{&G::cf, false}, {&G::plogh, false}}, 42},                        // 4
      {{{&G::plogh, true}, {&G::cf, true}, {&G::tc, false}}, 25},         // 5
      {{{&G::cf, false}, {&G::tc, true}, {&G::sedr, false}}, 80},         // 6
      {{{&G::cf, false}, {&G::wtnk, true}, {&G::Sliderer, false}}, 100},  // 7
      {{{&G::cf, false}, {&G::wtnk, false}}, 45},                         // 8
      {{{&G::cf, false}, {&G::Sliderer, false}}, 100},                    // 9
      {{{&G::cf, false}, {&G::sedr, true}}, 80},                          // 10
      {{{&G::cf, false}, {&G::rber, true}, {&G::Sliderer, false}}, 100},  // 11
      {{{&G::cf, false}, {&G::Sliderer, false}}, 100},                    // 12
      {{{&G::cf, false}, {&G::rber, true}, {&G::Sliderer, false}}, 100},  // 13
      {{{&G::cf, false}, {&G::pflg, false}}, 40},                         // 14
  }};
  return table;
}

// The saved level. The level selection and OnClickNext only ever write 0..14;
// a store altered by other means must not break the scene, so any other value
// is logged and the first level is played (the store itself is left alone).
int saved_level(PrefStore& prefs) {
  int sm = prefs.get_int(progress::kSM);
  if (sm >= 0 && sm < gameplaycontroller::kLevelCount) return sm;
  log_error("GAME", "gameplaycontroller: saved level SM = " + std::to_string(sm) + " is outside 0.." +
                        std::to_string(gameplaycontroller::kLevelCount - 1) + "; playing level 0");
  return 0;
}

}  // namespace

// Rounds to the nearest whole second, halves away from zero, and pads only the digits, so the sign
// comes on top: 6.5 gives "07" and -3 gives "-03".
std::string gameplaycontroller::format_00(float seconds) {
  long v = std::lround(seconds);
  std::string digits = std::to_string(v < 0 ? -v : v);
  if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
  return v < 0 ? "-" + digits : digits;
}

// Rounding comes before the split into minutes and seconds, so 59.6 becomes 60 and shows as 1:00,
// never 0:60. Negative times show as 0:00.
std::string gameplaycontroller::format_time_left(float seconds) {
  long v = std::max(0L, std::lround(seconds));
  std::string s = std::to_string(v % 60);
  return "Time left " + std::to_string(v / 60) + ":" + (s.size() < 2 ? "0" + s : s);
}

// The order matters: the level number must be known before any per-level list is read, and the
// level root is activated only after the map, minimap and texts have been set up.
void gameplaycontroller::on_start() {
  // The first live controller keeps the slot; a later one does not replace it.
  if (!instance) {
    instance = Ref<gameplaycontroller>(this);
    instance.set_field_name("gameplaycontroller.instance");
  }
  ShowMap = false;
  ShowBtn = false;
  CheckpointCounter = 0;
  currentMission = saved_level(world().prefs());
  // As the bus route does: a level started without the menus (--scene) is heard as the settings say.
  progress::apply_sound(world(), world().prefs().get_int(progress::kSound));
  // OnClickRestart requests the scene without touching the time scale, so normal speed is set
  // here.
  world().set_time_scale(1.0f);
  gameplaypanel->set_active(true);
  // MissionTime, Missions and missionInstructions are all indexed by the level number and need an
  // entry for each playable level.
  TimeCounter = static_cast<float>(require_entry(MissionTime, currentMission, "MissionTime"));
  ObjectRef& level = require_entry(Missions, currentMission, "Missions");
  SceneObject& vehicle = level->require_child(0);
  MAP->Target = vehicle;
  MAPCanvas->set_player(&vehicle);
  TimeTxt->set_text(format_00(TimeCounter));
  missionText->set_text(require_entry(missionInstructions, currentMission, "missionInstructions"));
  // This sets targetValue, so it has to run before the slider's maximum is taken from it.
  apply_level_row();
  SLLI->max_value = static_cast<float>(targetValue);
  level->set_active(true);
  Cam->set_target(&vehicle);
  start_routine(DisableMissionPanel());
}

void gameplaycontroller::apply_level_row() {
  if (currentMission < 0 || currentMission >= kLevelCount) return;  // no row: targetValue stays
  const LevelRow& row = level_table()[static_cast<std::size_t>(currentMission)];
  // Applies the switches in table order to this controller's own objects.
  for (const LevelSwitch& s : row.switches) (this->*s.object)->set_active(s.on);
  targetValue = row.target;
}

void gameplaycontroller::on_update() {
  SLLI->set_value(static_cast<float>(CheckpointCounter));
  // Only an exact match completes: a count that jumps past the target between two frames does not.
  if (CheckpointCounter == targetValue && !GameOverbool) {
    // Set before the call, because the count still equals the target on the next frame and would
    // complete the mission again.
    GameOverbool = true;
    MissionCompleteFun();
  }
  if (MissionCompete) {
    // Cleared before acting, so one write by another script gives one completion. ShowMap below
    // works the same way.
    MissionCompete = false;
    MissionCompleteFun();
  }
  if (ShowMap) {
    ShowMap = false;
    UpdateMarker();
  }
}

// The countdown starts only when the briefing panel closes, so its 5 s are not taken from the
// level's time. timer_ refers to no countdown until then.
Routine gameplaycontroller::DisableMissionPanel() {
  co_await wait_seconds(5.0);
  missionsPanel->set_active(false);
  timer_ = start_routine(TimerCoroutine());
}

// Waits one second per pass and fails the mission when the passes run out. With an entry of 60 the
// display goes from 60 to 00. If the entry is raised to 70 during the count, ten more passes run
// and the display goes on to -10, because TimeCounter is not reloaded. An entry of zero fails as
// soon as the briefing ends.
Routine gameplaycontroller::TimerCoroutine() {
  const SecondsAwaiter one_second = wait_seconds(1.0);
  // The length is read again at every test, so a table changed mid-count takes effect.
  for (int i = 0; i < require_entry(MissionTime, currentMission, "MissionTime"); ++i) {
    co_await one_second;
    TimeCounter -= 1.0f;
    TimeTxt->set_text(format_00(TimeCounter));
  }
  // Set before failing, so that a checkpoint count reaching its target afterwards no longer
  // completes the mission in on_update.
  GameOverbool = true;
  MissionFailedFun(kTimeUpReason);
}

void gameplaycontroller::StopTimerCoroutine() { stop_routine(timer_); }

// No guard: every call repeats all steps, including the ad request.
void gameplaycontroller::MissionCompleteFun() {
  log_line("mission complete fun");
  gameplaypanel->set_active(false);
  cf->set_active(false);
  world().set_time_scale(kFrozenTimeScale);
  missionCompletepanal->set_active(true);
  AudioSource::play(CompleteSound);
  // TimeCounter drops in whole seconds, so a second that has begun but not ended still counts as
  // left.
  if (TimeLeftTxt) TimeLeftTxt->set_text(format_time_left(TimeCounter));
  // Uses currentMission as it stands, the level just played; OnClickNext advances it only later.
  progress::raise_lock(world().prefs(), currentMission);
  show_ad(2);
}

// An empty reason leaves the text on the failed panel as it was.
void gameplaycontroller::MissionFailedFun() { MissionFailedFun({}); }

void gameplaycontroller::MissionFailedFun(const std::string& reason) {
  if (FailReasonTxt && !reason.empty()) FailReasonTxt->set_text(reason);
  world().set_time_scale(kFrozenTimeScale);
  failedpanel->set_active(true);
  AudioSource::play(FailedSound);
  show_ad(2);
}

// Child 2 of the level root must exist, just as child 0 must be the vehicle for on_start.
void gameplaycontroller::UpdateMarker() {
  require_entry(Missions, currentMission, "Missions")->require_child(2).set_active(true);
}

// The pad belongs to the phase being played: in level 1 the farmers walk until the
// milk truck takes over, and from then on the truck's driving controls stay, so
// Resume restores what was on screen rather than what the level starts with.
void gameplaycontroller::OnClickPause() {
  // A second pause would find cf already hidden and record it as off, and Resume would then not
  // bring the pad back. Returning early keeps the first record.
  for (const ObjectRef* panel : {&pausepanel, &missionCompletepanal, &failedpanel})
    if (*panel && (*panel)->active_self()) return;
  world().set_time_scale(kFrozenTimeScale);
  pausepanel->set_active(true);
  // Must be read before the next line hides the pad.
  foot_pad_before_pause_ = cf->active_self();
  cf->set_active(false);
  show_ad(0);
}

void gameplaycontroller::OnClickResume() {
  world().set_time_scale(1.0f);
  if (foot_pad_before_pause_) cf->set_active(true);
  pausepanel->set_active(false);
}

// The saved level is left as it is, so on_start sets up the same level again.
void gameplaycontroller::OnClickRestart() { world().request_scene({"", world().current_scene_index()}); }

void gameplaycontroller::OnClickMainMenu() {
  world().request_scene({"MainMenu", -1});
  show_ad(1);
}

// Saves the next level before requesting the scene, because on_start learns the level only from
// the store.
void gameplaycontroller::OnClickNext() {
  show_ad(1);
  missionCompletepanal->set_active(false);
  // Wraps after the last level: 13 leads to 14, and 14 leads back to 0.
  currentMission = currentMission + 1 == kLevelCount ? 0 : currentMission + 1;
  world().set_time_scale(1.0f);
  world().prefs().set_int(progress::kSM, currentMission);
  world().request_scene({"", world().current_scene_index()});
}

void gameplaycontroller::OnClickGrains() {
  GrainBTNs->set_active(false);
  // Both flags are static members, so this one click reaches every tractorCon and CheckpointHelper
  // at once, without a reference to them.
  tractorCon::CollectCheckPoint = true;
  CheckpointHelper::CollectCheckPoint = true;
  ShowBtn = true;
}

}  // namespace furrow
