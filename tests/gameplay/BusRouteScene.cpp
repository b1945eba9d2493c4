/*
 * Writes a complete miniature route into a temporary folder and loads it by name through the scene
 * registry. The constructor prepares the bus templates, the menu and the registry; start() then
 * saves the chosen stop and bus, writes the route scene and loads it. The route file stays on disk
 * afterwards, so a later restart reads the same scene again while the preferences decide where it
 * begins. The destructor clears the shared flags and removes the folder.
 */
#include "BusRouteScene.h"

#include <unistd.h>

#include <fstream>

#include "gameplay/passangerController.h"

namespace furrow::testing {

namespace {

// The folders must exist first, since opening an output stream does not create them. The temporary
// stream closes at the end of its statement, so the whole text is on disk before anything loads
// it.
void write_file(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

// Builds the stops and start points in step with the reference lists that the controller receives,
// so entry i of each list names object i. Stops begin inactive, which leaves it to the controller
// to show the current one.
std::string route_scene(const RouteOptions& o) {
  std::string stops, missions, starts, start_refs;
  for (int i = 0; i < o.stops; ++i) {
    std::string n = std::to_string(i);
    stops += std::string(i ? "," : "") + R"({"name": "Stop)" + n + R"(", "active": false)";
    // Stop 2 is a pick-up with two passengers waiting, each with a marker that goes
    // when it boards; stop 3 is the drop-off after it.
    if (i == 2)
      stops += R"(, "components": [{"class": "BusStopZone"}], "children": [
        {"name": "Alice", "position": [0, 0, 0], "components": [{"class": "Animator"},
          {"class": "passangerController", "p": "Route/Stop2/AliceMarker"}]},
        {"name": "AliceMarker"},
        {"name": "Bob", "position": [0, 0, 4], "components": [{"class": "Animator"},
          {"class": "passangerController", "p": "Route/Stop2/BobMarker"}]},
        {"name": "BobMarker"}])";
    if (i == 3)
      stops += R"(, "components": [{"class": "BusStopZone", "completes_mission": true, "controller": "Controller"}])";
    stops += "}";
    missions += std::string(i ? "," : "") + "\"Route/Stop" + n + "\"";
  }
  for (int i = 0; i < o.start_points; ++i) {
    std::string n = std::to_string(i);
    // Both the place and the heading depend on the index, so a test can tell which point was used.
    // Start 3, for example, is at (30, 0, 15) turned 270 degrees.
    starts += std::string(i ? "," : "") + R"({"name": "Start)" + n + R"(", "position": [)" + std::to_string(10 * i) +
              ", 0, " + std::to_string(5 * i) + R"(], "rotation": [0, )" + std::to_string(90 * i) + ", 0]}";
    start_refs += std::string(i ? "," : "") + "\"Starts/Start" + n + "\"";
  }
  return R"({"objects": [
    {"name": "Camera", "tag": "MainCamera", "components": [{"class": "FollowCamera"}]},
    {"name": "UI", "children": [
      {"name": "Time", "components": [{"class": "Text"}]},
      {"name": "Pause", "active": false},
      {"name": "Failed", "active": false},
      {"name": "Complete", "active": false, "children": [
        {"name": "Earning", "components": [{"class": "Text"}]},
        {"name": "TimeCost", "components": [{"class": "Text"}]}]},
      {"name": "RouteComplete", "active": false, "children": [
        {"name": "Coins", "components": [{"class": "Text"}]}]}]},
    {"name": "Route", "children": [)" +
         stops + R"(]},
    {"name": "Starts", "children": [)" +
         starts + R"(]},
    {"name": "Controller", "components": [{"class": "GamePlayController",
      "Missions": [)" +
         missions + R"(], "StartP": [)" + start_refs + R"(],
      "Bus": ["templates/bus.json", "templates/coach.json"],
      "TimeTxt": "UI/Time", "Earning": "UI/Complete/Earning", "timecost": "UI/Complete/TimeCost",
      "Pause": "UI/Pause", "LevelFailed": "UI/Failed", "Levelcomplete": "UI/Complete",
      "RouteComplete": "UI/RouteComplete", "Coins": "UI/RouteComplete/Coins"}]}
  ]})";
}

}  // namespace

BusRoute::BusRoute() {
  reset_flags();
  static int serial = 0;
  // The process id separates test programs running at the same time, and the counter separates
  // several routes made within one, as in tests that build a new route per case.
  content_dir = std::filesystem::temp_directory_path() /
                ("furrow_busroute_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
  write_file(
      content_dir / "templates/bus.json",
      R"({"objects": [{"name": "Bus", "tag": "Bus", "components": [{"class": "RigidBody", "use_gravity": false}]}]})");
  // Both templates carry the tag Bus, so bus() finds whichever was chosen and the name tells them
  // apart. Gravity is off, so the bus does not fall from its start point in a scene without
  // ground.
  write_file(
      content_dir / "templates/coach.json",
      R"({"objects": [{"name": "Coach", "tag": "Bus", "components": [{"class": "RigidBody", "use_gravity": false}]}]})");
  write_file(content_dir / "scenes/menu.scene.json", R"({"objects": [{"name": "Menu"}]})");
  library = std::make_unique<ContentLibrary>(content_dir);
  registry = std::make_unique<SceneRegistry>(*library);
  registry->add_scene("scenes/menu.scene.json", {"MainMenu", "mainmenu"});
  // The route file does not exist yet at this point; start() writes it before the first load.
  registry->add_scene("scenes/route.scene.json", {"BusRoute"});
  registry->attach(f.world());
}

BusRoute::~BusRoute() {
  reset_flags();
  std::error_code ec;
  // The overload with an error code reports failure without throwing, which matters in a
  // destructor. A folder that cannot be removed does not fail the test.
  std::filesystem::remove_all(content_dir, ec);
}

// These flags are static and outlive a scene, so one left set would be acted on by the next
// route's controller.
void BusRoute::reset_flags() {
  GamePlayController::ShowNextStop = false;
  GamePlayController::MissionComplete = false;
  GamePlayController::MissionFailed = false;
  passangerController::MoveToward = false;
}

// The preferences and the file must both be ready before the load. The controller starts only on
// the first frame, so a test can still change the world or the store between this call and its
// first step.
void BusRoute::start(int stop, int sv, RouteOptions options) {
  f.prefs().set_int("RouteStop", stop);
  f.prefs().set_int("SV", sv);
  write_file(content_dir / "scenes/route.scene.json", route_scene(options));
  ASSERT_TRUE(f.world().load_scene({.name = "BusRoute"}));
}

GamePlayController& BusRoute::controller() { return f.get<GamePlayController>("Controller"); }

std::string BusRoute::active_stops() {
  std::string out;
  SceneObject& route = f.at("Route");
  for (int i = 0; i < route.child_count(); ++i)
    if (route.child(i)->active_self()) out += (out.empty() ? "" : ",") + std::to_string(i);
  return out;
}

}  // namespace furrow::testing
