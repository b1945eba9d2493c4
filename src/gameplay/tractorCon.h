// The player's tractor: turns contacts of its trigger volume with the level's
// marked objects into mission steps (hitching, checkpoints, mission points,
// the farmer and milk-can stages, the hand-over to the bus, the wheat drop).
#pragma once

#include <string>
#include <vector>

#include "gameplay/gameplaycontroller.h"
#include "platform/audio/Audio.h"
#include "platform/core/Behaviour.h"
#include "platform/minimap/Minimap.h"
#include "platform/physics/Physics.h"

namespace furrow {

class tractorCon : public Behaviour {
  FURROW_BEHAVIOUR(tractorCon)

 public:
  // Where an implement sits on the tractor once hitched.
  struct HitchPose {
    const char* name;
    Vec3 position;  // local, scene units
    Vec3 rotation;  // local Euler angles, degrees
  };
  static const std::vector<HitchPose>& hitch_poses();

  Ref<RigidBody> RBB;
  Ref<gameplaycontroller> gpc;
  ObjectRef ParticlesGrains;
  ObjectRef QuadGrains;
  ObjectRef Arrow;
  ObjectRef cylinder;
  ObjectRef wheatDropCamera;
  ObjectRef targetet;
  ObjectRef m_Transform;
  ObjectRef cam1;
  ObjectRef cam2;
  std::vector<ObjectRef> animalfal;
  std::vector<ObjectRef> animal;
  ObjectRef bus;
  ObjectRef trali;
  ObjectRef f1, f2;
  ObjectRef cm, co1, co2, cd1, cd2;
  ObjectRef tc;
  ObjectRef cf;
  ObjectRef Farmer, Farmer2;
  ObjectRef chase_cam;
  ObjectRef minimap;
  Ref<MinimapController> mapcanvas;
  int c = 0;  // "l1" contacts
  int d = 0;  // "milk" contacts
  ObjectRef s1, s2;
  ObjectRef Can1, Can2;
  ObjectRef effect1, effect2, effect3;
  // Sounds of the hitch, the loader and the wheat drop (optional).
  Ref<AudioSource> HitchSound, LoadSound, UnloadSound;

  // Checkpoints count only while set; the grain button sets it. Separate from CheckpointHelper's.
  static inline bool CollectCheckPoint = false;

  std::string Back = "Back";
  std::string Attach = "Attach";
  std::string Plogh = "Plogh";
  std::string Water = "Water";
  std::string Seeder = "Seeder";
  std::string pflug = "pflug";
  std::string CheckPoint = "CheckPoint";
  std::string CheckPoint2 = "CheckPoint2";
  std::string Mission = "Mission";
  std::string Complete = "Complete";
  std::string A1 = "A1";
  std::string FieldC = "FieldC";
  std::string Loader = "Loader";
  std::string DropWheat = "DropWheat";
  std::string WheatSmall = "WheatSmall";

  void StopVehicle();
  void StartVehicle();
  void Deavtivate();

  Routine ResetTractor();
  Routine MissionComplete();

 protected:
  void on_start() override;
  void on_update() override;
  void on_trigger_enter(SceneObject& other) override;
  void on_trigger_exit(SceneObject& other) override;

 private:
  Transform& tractor() const { return m_Transform->transform(); }
  void hitch(SceneObject& implement);
  void reach_mission_point(SceneObject& point);
  void bus_arrives(SceneObject& a1);
  void farmer_fetches_can(SceneObject& stage);
  void can_delivered();
  void field_reached(SceneObject& field);
  void park_at_loader(SceneObject& loader);
  void drop_wheat(SceneObject& drop);
  void small_wheat(SceneObject& piece);
};

}  // namespace furrow
