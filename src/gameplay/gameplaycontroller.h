// The mission controller of the tractor levels: sets up the chosen level,
// shows the briefing for 5 s, counts the level's time down, and ends the
// mission as complete or failed. Other scripts reach the live controller
// through `instance` and report by writing its fields, which it polls once
// per frame.
#pragma once

#include <string>
#include <vector>

#include "gameplay/MapCamera.h"
#include "gameplay/Mission.h"
#include "platform/audio/Audio.h"
#include "platform/core/Behaviour.h"
#include "platform/minimap/Minimap.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow {

class gameplaycontroller : public Behaviour {
  FURROW_BEHAVIOUR(gameplaycontroller)

 public:
  static constexpr int kLevelCount = 15;
  // Play is frozen at the pause, complete and failed panels.
  static constexpr float kFrozenTimeScale = 0.000001f;

  std::vector<Mission> missionsList;
  ObjectRef missionCompletepanal;
  ObjectRef failedpanel;
  Ref<AudioSource> CompleteSound, FailedSound;  // played with the complete and failed panels (optional)
  ObjectRef pausepanel;
  ObjectRef gameplaypanel;
  std::vector<ObjectRef> Missions;  // one root per level; child 0 the vehicle, child 2 the revealed object
  ObjectRef Sliderer;
  ObjectRef GrainBTNs;
  ObjectRef missionsPanel;
  ObjectRef cf;  // on-foot controls
  ObjectRef tc;  // vehicle controls
  ObjectRef plogh, sedr, wtnk, pflg, rber;
  Ref<FollowCamera> Cam;
  Ref<MinimapController> MAPCanvas;
  Ref<MapCamera> MAP;
  Ref<Text> TimeTxt;
  Ref<Text> missionText;
  Ref<Slider> SLLI;
  Ref<Text> TimeLeftTxt;    // on the complete panel: how much of the countdown was left
  Ref<Text> FailReasonTxt;  // on the failed panel: why the mission was lost
  std::vector<std::string> missionInstructions;
  bool MissionCompete = false;
  int CheckpointCounter = 0;
  bool ShowBtn = false;
  bool ShowMap = false;
  std::vector<int> MissionTime;
  int currentMission = 0;
  float TimeCounter = 1.0f;
  bool GameOverbool = false;
  int targetValue = 0;

  // The live controller of the loaded scene (empty once its scene is gone).
  static inline Ref<gameplaycontroller> instance;

  void MissionCompleteFun();
  void MissionFailedFun();
  // The same, and the failed panel says why (the countdown ran out, which hazard was hit).
  void MissionFailedFun(const std::string& reason);
  void UpdateMarker();
  void StopTimerCoroutine();

  // Does nothing while a panel already covers play.
  void OnClickPause();
  // Gives back the on-foot pad only where it was shown when play was paused.
  void OnClickResume();
  void OnClickRestart();
  void OnClickMainMenu();
  void OnClickNext();
  void OnClickGrains();

  Routine DisableMissionPanel();
  Routine TimerCoroutine();

  // The countdown's display: whole seconds, at least two digits (7 -> "07", 120 -> "120").
  static std::string format_00(float seconds);
  // The complete panel's time left: minutes and seconds (65 -> "Time left 1:05").
  static std::string format_time_left(float seconds);
  // What the failed panel says when the countdown runs out.
  static constexpr const char* kTimeUpReason = "Time is up!";

 protected:
  void on_start() override;
  void on_update() override;

 private:
  void apply_level_row();
  RoutineHandle timer_;
  bool foot_pad_before_pause_ = false;
};

}  // namespace furrow
