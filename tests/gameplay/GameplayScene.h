// The gameplay scene as tests build it: the mission controller with its panels,
// buttons and fifteen level roots, and (on request) the tractor with the stage
// objects its branches switch. Built as JSON, loaded through the scene loader.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace furrow::testing {

using nlohmann::json;

struct GameplaySceneOptions {
  std::vector<int> mission_time = std::vector<int>(15, 60);
  // Child 0 of a level root (its vehicle); default {"name": "Vehicle"}.
  std::map<int, json> vehicle;
  // More children of a level root, after the vehicle, "Props" and "Marker" (child 2).
  std::map<int, json> level_children;
  // The tractor as its own root "Tractor", and the "Stage" root it references.
  bool tractor = false;
  // A ground under everything, and the four driving buttons on the vehicle controls
  // ("UI/tc/Accelerate", "UI/tc/Brake", "UI/tc/Left", "UI/tc/Right").
  bool driving = false;
  json extra_roots = json::array();
};

// Paths: "Controller", "UI/GamePlayPanel/TimeTxt", "UI/GamePlayPanel/Sliderer",
// "UI/GamePlayPanel/Pause", "UI/GamePlayPanel/GrainBTNs", "UI/MissionsPanel/MissionText",
// "UI/CompletePanel/{TimeLeft,Next,Restart,MainMenu}", "UI/FailedPanel/{Reason,Restart,MainMenu}",
// "UI/PausePanel/{Resume,Restart,MainMenu}", "UI/cf", "UI/tc", "Props/{plogh,...}",
// "Ground" (with `driving`),
// "ChaseCam", "MapCam", "MapCanvas", "Levels/L<n>/{Vehicle,Props,Marker}".
json gameplay_scene(const GameplaySceneOptions& options = {});

// A tractor object (tractorCon, body, controller, child 0 "Body", child 1 "Arm"
// holding an inactive-enabled Animator) wired to the "Stage" root.
json tractor_object(const std::string& name = "Tractor");
// The same tractor standing on the ground (y = 0) for driving with real physics:
// a body with gravity and a solid chassis collider of low friction.
json driving_tractor(const std::string& name = "Tractor");
// The stage objects a tractor references ("Stage/Bus", "Stage/F1", ...).
json stage_root();

}  // namespace furrow::testing
