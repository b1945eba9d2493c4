/*
 * Builds the JSON scenes that the gameplay tests load. Small helpers make single nodes,
 * gameplay_scene assembles them into the list of roots under "objects", and stage_root with
 * tractor_object adds the optional tractor and what it switches. Components refer to other objects
 * by slash-separated paths of names, such as "UI/PausePanel", so a renamed or moved node must be
 * changed in each path that mentions it. Some places depend on child order as well: the level
 * roots and the tractor are addressed by child index.
 */
#include "GameplayScene.h"

namespace furrow::testing {

namespace {

// Writes just what differs from the defaults: "active" appears only when false, and empty lists
// are left out. obj("cf") gives {"name": "cf"}, and obj("Marker", false) adds "active": false. The
// two lists are taken by value so that they can be moved into the node instead of copied.
json obj(const std::string& name, bool active = true, json components = json::array(), json children = json::array()) {
  json o = {{"name", name}};
  if (!active) o["active"] = false;
  if (!components.empty()) o["components"] = std::move(components);
  if (!children.empty()) o["children"] = std::move(children);
  return o;
}

// The button gets one click handler, made of the path of the target object and the name of the
// operation to call on it. The default target is the root named "Controller", so that root has to
// keep its name.
json button(const std::string& name, const std::string& operation, const std::string& target = "Controller") {
  return obj(name, true,
             json::array(
                 {{{"class", "Button"}, {"on_click", json::array({{{"target", target}, {"operation", operation}}})}}}));
}

// json::array fixes the outer level as a list. The braces inside hold string-keyed pairs, which
// the JSON library turns into an object, so the result is a list with one component.
json text(const std::string& name) { return obj(name, true, json::array({{{"class", "Text"}}})); }

// Each word serves as both the object's name and its "kind", which gives paths such as
// "UI/tc/Brake" once the list hangs under "tc".
json driving_buttons() {
  json buttons = json::array();
  for (const char* kind : {"Accelerate", "Brake", "Left", "Right"})
    buttons.push_back(obj(kind, true, json::array({{{"class", "DrivingButton"}, {"kind", kind}}})));
  return buttons;
}

}  // namespace

// The complete, failed and pause panels start inactive, while the gameplay and missions panels
// start active. Tests rely on this after a reload, when a fresh copy of the scene is what hides a
// panel that was open before.
json gameplay_scene(const GameplaySceneOptions& o) {
  json roots = json::array();
  roots.push_back(
      obj("UI", true, json::array(),
          json::array({
              obj("GamePlayPanel", true, json::array(),
                  json::array({text("TimeTxt"), obj("Sliderer", true, json::array({{{"class", "Slider"}}})),
                               button("Pause", "OnClickPause"),
                               obj("GrainBTNs", true,
                                   json::array({{{"class", "Button"},
                                                 {"on_click", json::array({{{"target", "Controller"},
                                                                            {"operation", "OnClickGrains"}}})}}}))})),
              obj("MissionsPanel", true, json::array(), json::array({text("MissionText")})),
              obj("CompletePanel", false, json::array(),
                  json::array({text("TimeLeft"), button("Next", "OnClickNext"), button("Restart", "OnClickRestart"),
                               button("MainMenu", "OnClickMainMenu")})),
              obj("FailedPanel", false, json::array(),
                  json::array(
                      {text("Reason"), button("Restart", "OnClickRestart"), button("MainMenu", "OnClickMainMenu")})),
              obj("PausePanel", false, json::array(),
                  json::array({button("Resume", "OnClickResume"), button("Restart", "OnClickRestart"),
                               button("MainMenu", "OnClickMainMenu")})),
              obj("cf"),
              obj("tc", true, json::array(), o.driving ? driving_buttons() : json::array()),
          })));
  // The collider is 1 high and centred at y = -0.5, so its top face lies at y = 0. driving_tractor
  // counts on that height for its own starting position.
  if (o.driving)
    roots.push_back({{"name", "Ground"},
                     {"position", {0, -0.5, 0}},
                     {"components", json::array({{{"class", "Collider"}, {"size", {600, 1, 600}}}})}});
  roots.push_back(obj("Props", true, json::array(),
                      json::array({obj("plogh"), obj("sedr"), obj("wtnk"), obj("pflg"), obj("rber")})));
  roots.push_back(obj("ChaseCam", true, json::array({{{"class", "FollowCamera"}}})));
  json map_cam = obj("MapCam", true, json::array({{{"class", "MapCamera"}}}));
  // The map camera keeps this height while it follows its target in x and z; the map camera test
  // expects exactly 50.
  map_cam["position"] = {0, 50, 0};
  roots.push_back(map_cam);
  roots.push_back(obj("MapCanvas", true, json::array({{{"class", "MinimapController"}}})));

  json levels = json::array();
  json missions = json::array();
  json instructions = json::array();
  // Levels, mission paths and briefings are filled in the same pass, so entry i of each list
  // belongs to level i. For i = 3 that is root "L3", path "Levels/L3" and text "Level 3 briefing".
  for (int i = 0; i < 15; ++i) {
    std::string n = "L" + std::to_string(i);
    json children = json::array();
    auto v = o.vehicle.find(i);
    // The vehicle must be child 0. A replacement from the options may have another name, but then
    // the path "Levels/L<n>/Vehicle" no longer finds it.
    children.push_back(v != o.vehicle.end() ? v->second : obj("Vehicle"));
    children.push_back(obj("Props"));
    // This has to stay child 2, because a ShowMap request reveals the level root's child at that
    // index. Extra children therefore go after it, starting at index 3.
    children.push_back(obj("Marker", false));
    if (auto c = o.level_children.find(i); c != o.level_children.end())
      for (const json& child : c->second) children.push_back(child);
    // Level roots start inactive, so an active one after the first frame shows that start-up
    // picked it.
    levels.push_back(obj(n, false, json::array(), children));
    missions.push_back("Levels/" + n);
    instructions.push_back("Level " + std::to_string(i) + " briefing");
  }
  roots.push_back(obj("Levels", true, json::array(), levels));

  // The keys are the component's field names and must match them exactly, odd spellings included.
  // "Sliderer" and "SLLI" both lead to the same slider object. "MissionTime" is copied from the
  // options with whatever length it has there, which lets a test leave out the rows of later
  // levels.
  roots.push_back(obj("Controller", true,
                      json::array({{
                          {"class", "gameplaycontroller"},
                          {"missionCompletepanal", "UI/CompletePanel"},
                          {"failedpanel", "UI/FailedPanel"},
                          {"pausepanel", "UI/PausePanel"},
                          {"gameplaypanel", "UI/GamePlayPanel"},
                          {"Missions", missions},
                          {"Sliderer", "UI/GamePlayPanel/Sliderer"},
                          {"GrainBTNs", "UI/GamePlayPanel/GrainBTNs"},
                          {"missionsPanel", "UI/MissionsPanel"},
                          {"cf", "UI/cf"},
                          {"tc", "UI/tc"},
                          {"plogh", "Props/plogh"},
                          {"sedr", "Props/sedr"},
                          {"wtnk", "Props/wtnk"},
                          {"pflg", "Props/pflg"},
                          {"rber", "Props/rber"},
                          {"Cam", "ChaseCam"},
                          {"MAPCanvas", "MapCanvas"},
                          {"MAP", "MapCam"},
                          {"TimeTxt", "UI/GamePlayPanel/TimeTxt"},
                          {"missionText", "UI/MissionsPanel/MissionText"},
                          {"SLLI", "UI/GamePlayPanel/Sliderer"},
                          {"TimeLeftTxt", "UI/CompletePanel/TimeLeft"},
                          {"FailReasonTxt", "UI/FailedPanel/Reason"},
                          {"missionInstructions", instructions},
                          {"MissionTime", o.mission_time},
                          {"missionsList", json::array({{{"time", 30}, {"targetValue", 7}, {"isSliderOn", true}}})},
                      }})));
  // The two roots go in together because nearly every reference of the tractor is a "Stage/..."
  // path. The tractor keeps its default name here; a test that wants another one can add it
  // through extra_roots.
  if (o.tractor) {
    roots.push_back(stage_root());
    roots.push_back(tractor_object());
  }
  for (const json& r : o.extra_roots) roots.push_back(r);
  return {{"objects", roots}};
}

json stage_root() {
  // No ground in these scenes: bodies float where they are put.
  auto body = [] { return json{{"class", "RigidBody"}, {"use_gravity", false}}; };
  auto skinned = [] { return json{{"class", "SkinnedMeshRenderer"}}; };
  // Makes a person with a body, an animator and a walking component. With follows set, a further
  // component sends it towards "Stage/F1", so F2 trails F1 once it is switched on.
  auto walker = [&](const std::string& name, bool active, bool follows) {
    json comps = json::array({body(), {{"class", "Animator"}}, {{"class", "Human_Controller"}, {"moveSpeed", 2}}});
    if (follows) comps.push_back({{"class", "movetoward"}, {"target", "Stage/F1"}});
    return obj(name, active, comps);
  };
  // Animals are off twice over: the object is inactive and its path follower is disabled.
  // Activating the object alone does not enable the follower.
  auto animal = [&](const std::string& name) {
    return obj(name, false, json::array({{{"class", "PathFollower"}, {"enabled", false}}}));
  };
  json f1 = walker("F1", true, false);
  f1["position"] = {10, 0, 3};
  f1["rotation"] = {0, 90, 0};
  json farmer = obj("Farmer", true, json::array({skinned()}));
  farmer["position"] = {-4, 0, 8};
  farmer["rotation"] = {0, 45, 0};
  json cam1 = obj("Cam1", true, json::array({{{"class", "Camera"}}}));
  cam1["tag"] = "MainCamera";
  // Many of these objects form pairs that start in opposite states, such as Cam1 on and Cam2 off,
  // or co1 and co2 on with cd1 and cd2 off. A test can then see a switch from either side. Farmer2
  // differs: the object is active and its renderer is disabled, so its visibility has to be read
  // from the component.
  return obj("Stage", true, json::array(),
             json::array({
                 obj("ParticlesGrains", false),
                 obj("QuadGrains", false),
                 obj("Arrow"),
                 obj("cylinder", false),
                 obj("WheatDropCamera", false),
                 cam1,
                 obj("Cam2", false),
                 obj("Bus", true, json::array({body(), {{"class", "VehicleController"}}})),
                 obj("Trailer", true, json::array({body()})),
                 f1,
                 walker("F2", false, true),
                 obj("cm", false),
                 obj("co1"),
                 obj("co2"),
                 obj("cd1", false),
                 obj("cd2", false),
                 farmer,
                 obj("Farmer2", true, json::array({{{"class", "SkinnedMeshRenderer"}, {"enabled", false}}})),
                 obj("s1"),
                 obj("s2"),
                 obj("Can1"),
                 obj("Can2", false),
                 obj("effect1"),
                 obj("effect2", false),
                 obj("effect3", false),
                 animal("Animal0"),
                 animal("Animal1"),
                 obj("AnimalFal0"),
                 obj("AnimalFal1"),
             }));
}

json tractor_object(const std::string& name) {
  // The Unloader is an active object whose Animator is disabled, so a test that watches it must
  // look at the component and not at the object.
  json arm = obj("Arm", true, json::array(),
                 json::array({obj("Unloader", true, json::array({{{"class", "Animator"}, {"enabled", false}}}))}));
  arm["rotation"] = {0, 0, 30};
  // Gravity is off because these scenes need no ground. The child order, "Body" then "Arm", is
  // part of the contract given in the header, so new children belong at the end.
  json t = obj(name, true,
               json::array({
                   {{"class", "RigidBody"}, {"use_gravity", false}},
                   {{"class", "VehicleController"}},
                   {{"class", "tractorCon"},
                    {"gpc", "Controller"},
                    {"ParticlesGrains", "Stage/ParticlesGrains"},
                    {"QuadGrains", "Stage/QuadGrains"},
                    {"Arrow", "Stage/Arrow"},
                    {"cylinder", "Stage/cylinder"},
                    {"wheatDropCamera", "Stage/WheatDropCamera"},
                    {"cam1", "Stage/Cam1"},
                    {"cam2", "Stage/Cam2"},
                    {"animal", {"Stage/Animal0", "Stage/Animal1"}},
                    {"animalfal", {"Stage/AnimalFal0", "Stage/AnimalFal1"}},
                    {"bus", "Stage/Bus"},
                    {"trali", "Stage/Trailer"},
                    {"f1", "Stage/F1"},
                    {"f2", "Stage/F2"},
                    {"cm", "Stage/cm"},
                    {"co1", "Stage/co1"},
                    {"co2", "Stage/co2"},
                    {"cd1", "Stage/cd1"},
                    {"cd2", "Stage/cd2"},
                    {"tc", "UI/tc"},
                    {"cf", "UI/cf"},
                    {"Farmer", "Stage/Farmer"},
                    {"Farmer2", "Stage/Farmer2"},
                    {"chase_cam", "ChaseCam"},
                    {"minimap", "MapCam"},
                    {"mapcanvas", "MapCanvas"},
                    {"s1", "Stage/s1"},
                    {"s2", "Stage/s2"},
                    {"Can1", "Stage/Can1"},
                    {"Can2", "Stage/Can2"},
                    {"effect1", "Stage/effect1"},
                    {"effect2", "Stage/effect2"},
                    {"effect3", "Stage/effect3"}},
               }),
               json::array({obj("Body"), arm}));
  t["position"] = {0, 0, 0};
  return t;
}

json driving_tractor(const std::string& name) {
  json t = tractor_object(name);
  t["position"] = {0, 1.02, 0};  // the chassis' bottom just above the ground
  // The whole body component is replaced, not merged, which also drops "use_gravity": false.
  // Iterating by reference matters, as a copy would leave the tractor floating. The entry keeps
  // its place in the component list.
  for (json& c : t["components"])
    if (c["class"] == "RigidBody") c = {{"class", "RigidBody"}, {"mass", 1500}, {"drag", 0.03}};
  // The box reaches from 0.9 below its centre to 0.9 above it. With the centre at -0.1 the bottom
  // is 1.0 under the object's origin, and the origin at 1.02 leaves a gap of 0.02 over the ground.
  // Changing the size, the centre or the start height means working this out again.
  t["components"].push_back(
      {{"class", "Collider"}, {"center", {0, -0.1, 0}}, {"size", {2.2, 1.8, 4.2}}, {"friction", 0}});
  return t;
}

}  // namespace furrow::testing
