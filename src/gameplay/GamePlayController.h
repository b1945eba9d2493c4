// The bus-route controller: puts the chosen bus at the start point of the route's
// saved place, points the follow camera at it, counts the time down, moves the
// route on when passengers have boarded, and runs the complete, failed, pause and
// route-complete panels. Each stop pays once per pass of the route; after the
// last one the route begins again at the first.
#pragma once

#include <vector>

#include "platform/audio/Audio.h"
#include "platform/core/Behaviour.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow {

class GamePlayController : public Behaviour {
  FURROW_BEHAVIOUR(GamePlayController)

 public:
  std::vector<ObjectRef> Missions;  // one per stop; the active one is the current stop
  std::vector<ObjectRef> BusStops;
  std::vector<TemplateRef> Bus;  // by the saved vehicle choice
  Ref<FollowCamera> MainCamera;  // found when enabled
  ObjectRef CurrentBus;
  ObjectRef next;
  std::vector<ObjectRef> StartP;  // start poses, by the saved stop
  ObjectRef trafficSpawner;
  Ref<Text> TimeTxt;
  Ref<Text> Earning;
  Ref<Text> timecost;
  ObjectRef Pause;
  ObjectRef LevelFailed;
  ObjectRef Levelcomplete;
  // Sounds of a passenger boarding, the coins of a completed stop and a failed run (optional).
  Ref<AudioSource> BoardSound, CoinsSound, FailedSound;
  ObjectRef gameplay;
  ObjectRef RouteComplete;  // shown when the last stop is done; without it, Levelcomplete is
  Ref<Text> Coins;          // the balance, on the route-complete panel (optional)

  // Set by a boarding passenger; consumed once a frame (two reports in a frame are one).
  static inline bool ShowNextStop = false;
  // Completes the mission on the next frame; consumed.
  static inline bool MissionComplete = false;
  // The time-out has been handled in this scene.
  static inline bool MissionFailed = false;

  void MissionCompleteFun();
  void MissionFailedfun();
  // Does nothing while a panel already covers play.
  void OnclickPause();
  void OnClickResume();
  void OnClickRestart();
  // Drives on to the following stop; after the last one, begins the route again.
  void OnClickNext();
  void OnClickMainMenu();

 protected:
  void on_enable() override;
  void on_start() override;
  void on_update() override;

 private:
  // Switches Missions[index]; an index without an entry does nothing.
  void set_mission_active(int index, bool active);
  // The saved bus and place, each checked against the scene's lists.
  void read_saved_choices();
  bool has_start(int stop) const;
  bool panel_up() const;
  bool last_stop() const;

  int paid_stop_ = -1;       // the stop of this pass that has been paid, so that it pays once
  bool route_done_ = false;  // the last stop is done; Next begins the route again

  float MissionTime = 65.0f;
  int CurrentMission = 1;
  int CurrentVehical = 1;
};

}  // namespace furrow
