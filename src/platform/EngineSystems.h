// The world and the frame systems it runs with, under one owner: input (and a game
// controller's), physics, vehicles and follow cameras, sound, downloads, the ad
// clients, fades and the user interface. The game's host and the test fixture each
// keep one.
//
// NOTE: the systems are built in the order they use each other and attached to the
// world in that order (which is also the order they run in within each stage of a
// frame); the teardown is the reverse and does not depend on the order of members:
// the world goes first, so that its objects leave the systems while those still
// exist, then each system, last built first.
#pragma once

#include <memory>

#include "platform/adclients/AdClients.h"
#include "platform/audio/Audio.h"
#include "platform/core/World.h"
#include "platform/input/Gamepad.h"
#include "platform/input/Input.h"
#include "platform/net/Http.h"
#include "platform/physics/Physics.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow {

class App;
class PrefStore;
class SceneRegistry;

class EngineSystems {
 public:
  // A world for `app` with `prefs` as its store (both must outlive this), and every
  // system attached to it. `scenes`, when given, loads its scenes (it must outlive
  // this too) and runs between the downloads and the ad clients.
  EngineSystems(App& app, PrefStore* prefs, SceneRegistry* scenes = nullptr, AdFill ad_fill = {});
  ~EngineSystems();
  EngineSystems(const EngineSystems&) = delete;
  EngineSystems& operator=(const EngineSystems&) = delete;

  World& world() { return *world_; }
  Input& input() { return *input_; }
  Gamepad& gamepad() { return *gamepad_; }
  PhysicsWorld& physics() { return *physics_; }
  VehicleSystem& vehicles() { return *vehicles_; }
  AudioSystem& audio() { return *audio_; }
  NetSystem& net() { return *net_; }
  AdClients& ad_clients() { return *ad_clients_; }
  TweenSystem& tweens() { return *tweens_; }
  UiSystem& ui() { return *ui_; }

 private:
  std::unique_ptr<Input> input_;
  std::unique_ptr<Gamepad> gamepad_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<VehicleSystem> vehicles_;
  std::unique_ptr<AudioSystem> audio_;
  std::unique_ptr<NetSystem> net_;
  std::unique_ptr<AdClients> ad_clients_;
  std::unique_ptr<TweenSystem> tweens_;
  std::unique_ptr<UiSystem> ui_;
  std::unique_ptr<World> world_;
};

}  // namespace furrow
