#include <gtest/gtest.h>

#include "Autopilot.h"
#include "OneSceneGame.h"
#include "Script.h"
#include "TestBehaviours.h"

namespace furrow {
namespace {

// A walker heading north; 10 m ahead a volume takes it out of play, as a hand-over to a vehicle does.
const char* kWalkScene = R"({"objects": [
  {"name": "Walker", "tag": "cube", "components": [
    {"class": "RigidBody", "is_kinematic": true, "use_gravity": false},
    {"class": "Collider", "shape": "Capsule", "radius": 0.35, "height": 1.8, "center": [0, 0.9, 0]},
    {"class": "Animator"}, {"class": "Human_Controller", "moveSpeed": 4, "turnSpeed": 150}]},
  {"name": "Gate", "position": [0, 0, 5]},
  {"name": "Truck", "position": [0, 0, 12]},
  {"name": "Barn", "position": [0, 0, 40]},
  {"name": "HandOver", "position": [0, 0, 10.2], "components": [
    {"class": "Collider", "is_trigger": true, "size": [3, 2, 1]}, {"class": "final"}]}]})";

using WalkingGame = OneSceneGame;

TEST_F(WalkingGame, WalkToArrivesOrEndsWhenTheGameTakesTheWalkerNearTheTarget) {
  const std::tuple<const char*, bool, const char*> cases[] = {
      {"Gate", true, ""},                    // plain arrival, before the volume
      {"Truck", true, ""},                   // taken 2.6 m short of the target: arrived
      {"Barn", false, "nobody is walking"},  // taken 30 m short: the walk failed
  };
  for (const auto& [target, ok, seen] : cases) {
    start(kWalkScene);
    PlayerAutopilot pilot;
    std::string why;
    EXPECT_EQ(pilot.walk_to(*host, target, 20, why), ok) << target;
    EXPECT_EQ(why, seen) << target;
  }
}

// Freezes play when something enters its volume, as the mission's end does.
class FreezePlay : public Behaviour {
  FURROW_TEST_BEHAVIOUR(FreezePlay)

 protected:
  void on_trigger_enter(SceneObject&) override { world().set_time_scale(0.000001f); }
};

// A tractor on the ground heading north; a volume 20 m ahead ends the mission when it is entered.
struct DrivingGame : OneSceneGame {
  void SetUp() override {
    start(R"({"objects": [
      {"name": "Ground", "position": [0, -0.5, 0], "components": [{"class": "Collider", "size": [400, 1, 400]}]},
      {"name": "Tractor", "position": [0, 1.02, 0], "components": [
        {"class": "RigidBody", "mass": 1500}, {"class": "Collider", "size": [2.2, 2, 4.2], "friction": 0},
        {"class": "VehicleController"}]},
      {"name": "DriveButtons", "children": [
        {"name": "Go", "components": [{"class": "DrivingButton", "kind": "Accelerate"}]},
        {"name": "Stop", "components": [{"class": "DrivingButton", "kind": "Brake"}]},
        {"name": "L", "components": [{"class": "DrivingButton", "kind": "Left"}]},
        {"name": "R", "components": [{"class": "DrivingButton", "kind": "Right"}]}]},
      {"name": "Market", "position": [0, 0, 26], "components": [
        {"class": "Collider", "is_trigger": true, "size": [10, 4, 8], "center": [0, 2, 0]}]},
      {"name": "Beyond", "position": [0, 0, 60]}]})");
    host->world().find_path("Market")->add_component<FreezePlay>();
  }
};

TEST_F(DrivingGame, DriveToEndsWhenPlayFreezesNearTheTargetButNotFarFromIt) {
  PlayerAutopilot pilot;
  std::string why;
  EXPECT_TRUE(pilot.drive_to(*host, "Market", 30, why)) << why;
  EXPECT_LT(host->world().time().time_scale, 0.01f);
  EXPECT_FALSE(pilot.drive_to(*host, "Beyond", 5, why));
  EXPECT_EQ(why.rfind("still ", 0), 0u) << why;
}

}  // namespace
}  // namespace furrow
