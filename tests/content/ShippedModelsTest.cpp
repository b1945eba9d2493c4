// The shipped content draws models, not the built-in shapes: every visible box,
// cylinder and cone left in a scene or template is of a kind kept on purpose, and the
// shop's turntable shows a model of its own for each vehicle on sale.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include <nlohmann/json.hpp>

#include "MenusGame.h"
#include "frontend/VehicalSelection.h"
#include "platform/render/Model.h"
#include "platform/render/Renderers.h"

namespace furrow {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Shapes that stay shapes, by file and object path, and why.
struct Kept {
  // Printed when the pattern beside it no longer matches a single shape, so it should tell a
  // reader which entry to drop.
  const char* why;
  std::regex where;  // matched against "file:/Object/Path"
};

// The list is built on the first call and shared afterwards, so the regexes compile once and an
// index into it stays valid for the counters in the test below. Patterns start at ":/", the root
// of the path. Without a closing "$" they also cover what lies beneath: ":/L1/CanCart" takes in
// its wheels, while ":/L1/Sign$" takes the sign alone. The slash after the level keeps L1 apart
// from L12.
const std::vector<Kept>& kept_on_purpose() {
  static const std::vector<Kept> kept{
      {"the trailers and carts and their wheels (their own work)",
       std::regex(R"(:/L1/CanCart|:/L3/Trailer|:/L12/Cart|:/L13/HorseTrailer/(Floor|Side|Front|Drawbar|Wheel))")},
      {"the other vehicles' bodies and the wheels the vehicle controller rolls",
       std::regex(R"(farm_tractor_look\.json:|lvl06_combine\.json:|lvl09_truck\.json:|)"
                  R"(:/L13/HorseTruck|:/L6/Combine/)")},
      {"the walking horses of level 13 (their own work)", std::regex(R"(:/L13/(Horses|HorseTrailer)/Horse\d)")},
      {"the lie of the land: the bus route's ground, the humps of levels 0, 2 and 7 and level 14's ditch banks",
       std::regex(
           R"(busroute\.scene\.json:/World/Ground$|:/L0/Area/Bump/|:/L2/Area/Swell/|:/L7/Hump/|:/L14/Farm/Ditch/Bank)")},
      {"open roofs on posts, market stalls, a trough, a chute, a gate bar, a hay rake: no model of their own yet",
       std::regex(
           R"(:/L[578]/\w+/(Shed|Store)Roof$|:/L3/Area/MarketStalls$|:/L12/Farm/Market/Stall(/Awning)?$|)"
           R"(:/L1/Area/Stand/Table$|:/L1/Sign$|:/L13/Farm/Paddock/Trough$|:/L11/Farm/Yard/(Silo/Chute|Beacon)$|)"
           R"(:/L2/Gate/Posts$|:/Shared/HayRake$|:/L6/Reveal$|:/L14/Farm/Ash$)")},
  };
  return kept;
}

// Accepts both spellings of a colour: a four-number array, or "#rrggbbaa", nine characters whose
// last two are hex alpha. "#ffd23a73" gives 0x73 = 115, and 115 / 255 is about 0.45. Everything
// else, a missing colour included, counts as opaque.
float alpha_of(const json& colour) {
  if (colour.is_array() && colour.size() == 4) return colour[3].get<float>();
  if (colour.is_string() && colour.get<std::string>().size() == 9)
    return static_cast<float>(std::stoi(colour.get<std::string>().substr(7), nullptr, 16)) / 255.0f;
  return 1.0f;
}

// A shape that is not a thing one would model: flat on the ground (roads, yards, fields,
// the rings of trigger zones), a board (signs, pennants) or see-through (light columns).
bool flat_board_or_clear(const json& c) {
  // A renderer without a size counts as a unit cube, so leaving the size out does not excuse it.
  std::vector<float> size{1, 1, 1};
  if (c.contains("size")) size = c["size"].get<std::vector<float>>();
  // Height has the looser limit because ground pieces lie flat: a yard of 30 x 0.03 x 20 passes on
  // its height. A standing board passes on its thinnest side, whichever axis that is. Any alpha
  // below 0.999 counts as see-through, even 254 / 255.
  return size[1] <= 0.15f || *std::min_element(size.begin(), size.end()) <= 0.05f ||
         alpha_of(c.value("colour", json())) < 0.999f;
}

// Walks the object tree depth first, parents before children, and appends to `shapes` without
// clearing it. An object without a name is listed under its "use" value, or "?" if it has neither.
void visit(const json& object, const std::string& path, const std::string& file, std::vector<std::string>& shapes) {
  if (!object.is_object()) return;
  std::string here = path + "/" + object.value("name", object.value("use", std::string("?")));
  for (const json& c : object.value("components", json::array())) {
    std::string cls = c.value("class", "");
    // Naming a model is enough to pass here; whether the model can be read is not checked.
    if ((cls != "MeshRenderer" && cls != "SkinnedMeshRenderer") || c.contains("model")) continue;
    // A renderer that names neither model nor mesh is reported as a Box.
    std::string mesh = c.value("mesh", "Box");
    if ((mesh == "Box" || mesh == "Cylinder" || mesh == "Cone") && !flat_board_or_clear(c))
      shapes.push_back(file + ":" + here + " (" + mesh + ")");
  }
  for (const json& child : object.value("children", json::array())) visit(child, here, file, shapes);
}

// Every visible box, cylinder and cone of the scenes, levels and templates, as "file:/Path (Mesh)".
std::vector<std::string> shapes_in(const fs::path& content) {
  // All three folders must exist, since directory_iterator throws on a missing one. Files come in
  // no set order within a folder, but the shapes of one file keep the order of its JSON.
  std::vector<std::string> shapes;
  for (const char* folder : {"scenes", "levels", "templates"})
    for (const auto& entry : fs::directory_iterator(content / folder)) {
      if (entry.path().extension() != ".json") continue;
      // Malformed JSON throws, so a broken file fails the test instead of counting as free of
      // shapes.
      json doc = json::parse(std::ifstream(entry.path()));
      std::string file = entry.path().filename().string();
      // A file with an "objects" list has several roots; otherwise the document is itself the root
      // object, and its own name starts the path.
      if (doc.contains("objects"))
        for (const json& o : doc["objects"]) visit(o, "", file, shapes);
      else visit(doc, "", file, shapes);
    }
  return shapes;
}

TEST(ShippedModels, EveryVisibleBoxCylinderOrConeIsOfAKindKeptOnPurpose) {
  std::vector<std::string> shapes = shapes_in(FURROW_CONTENT_SOURCE_DIR);
  // One counter per entry of the kept list, paired by index.
  std::vector<int> uses(kept_on_purpose().size(), 0);
  for (const std::string& s : shapes) {
    bool kept = false;
    // The mesh suffix is cut off before matching, "level99.json:/L99/Crate (Box)" becoming
    // "level99.json:/L99/Crate", or no pattern ending in "$" could match. The loop runs on after a
    // match, so a shape that fits two entries counts for both.
    for (std::size_t i = 0; i < kept_on_purpose().size(); ++i)
      if (std::regex_search(s.substr(0, s.rfind(" (")), kept_on_purpose()[i].where)) {
        ++uses[i];
        kept = true;
      }
    EXPECT_TRUE(kept) << s << " is drawn as a built-in shape: give it a model";
  }
  // A kind kept on purpose that nothing is of any more is a hole for the next shape to slip through.
  for (std::size_t i = 0; i < uses.size(); ++i) EXPECT_GT(uses[i], 0) << kept_on_purpose()[i].why;
}

// Checks the scan on a small content tree, so that an empty result for the real content cannot
// come from a scan that finds nothing. The process id in the folder name keeps parallel runs
// apart.
TEST(ShippedModels, AShapeLeftInALevelIsFoundWithItsFileAndPath) {
  fs::path dir = fs::temp_directory_path() / ("furrow-shapes-" + std::to_string(::getpid()));
  fs::create_directories(dir / "levels");
  fs::create_directories(dir / "scenes");
  fs::create_directories(dir / "templates");
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // it is scanned. Crate and Can must be reported, Can by its default size. Yard is too flat,
  // Beacon see-through, Pile a sphere, and Cow has a model.
  std::ofstream(dir / "levels" / "level99.json") << R"({"objects": [{"name": "L99", "children": [
    {"name": "Crate", "components": [{"class": "MeshRenderer", "mesh": "Box", "size": [1, 1, 1]}]},
    {"name": "Yard", "components": [{"class": "MeshRenderer", "mesh": "Box", "size": [30, 0.03, 20]}]},
    {"name": "Beacon", "components": [{"class": "MeshRenderer", "mesh": "Cylinder", "size": [0.7, 14, 0.7],
                                       "colour": "#ffd23a73"}]},
    {"name": "Can", "components": [{"class": "MeshRenderer", "mesh": "Cylinder", "colour": [1, 1, 1, 1]}]},
    {"name": "Pile", "components": [{"class": "MeshRenderer", "mesh": "Sphere"}]},
    {"name": "Cow", "components": [{"class": "SkinnedMeshRenderer", "model": "models/cow.glb"}]}]}]})";
  EXPECT_EQ(shapes_in(dir),
            (std::vector<std::string>{"level99.json:/L99/Crate (Box)", "level99.json:/L99/Can (Cylinder)"}));
  fs::remove_all(dir);
}

// Collects the renderers of `o` itself and of everything below it, adding to whatever `out`
// already holds.
void renderers_below(SceneObject& o, std::vector<Renderer*>& out) {
  for (Renderer* r : o.get_components<Renderer>()) out.push_back(r);
  for (int i = 0; i < o.child_count(); ++i) renderers_below(*o.child(i), out);
}

TEST(ShippedModels, TheShopsTurntableShowsAVehicleModelOfItsOwnForEachVehicleOnSale) {
  testing::MenusGame game;
  ASSERT_TRUE(game.host->load("MainMenu"));
  World& world = game.host->world();
  SceneObject* panel = world.find_path("Canvas/VehicalSelection");
  ASSERT_TRUE(panel);
  VehicalSelection* shop = panel->get_component<VehicalSelection>();
  ASSERT_TRUE(shop);
  ASSERT_EQ(shop->Vehicels.size(), shop->vehicalName.size()) << "one display per vehicle on sale";
  panel->set_active(true);
  std::set<std::string> files;
  for (ObjectRef& display : shop->Vehicels) {
    ASSERT_TRUE(display.get());
    SceneObject& v = *display.get();
    // Earlier displays stay active, which does not matter: only the renderers below `v` are
    // collected.
    v.set_active(true);
    game.host->step();
    std::vector<Renderer*> renderers;
    renderers_below(v, renderers);
    std::vector<Renderer*> vehicles;
    for (Renderer* r : renderers) {
      EXPECT_FALSE(r->model.empty()) << v.name() << "/" << r->object().name() << " is a built-in shape";
      int wheels = 0;
      // Counts nodes whose name begins with "Wheel"; one that merely contains the word does not
      // count. A model without data keeps zero wheels and so fails the check for a vehicle below.
      if (r->model_data())
        for (const ModelNode& n : r->model_data()->nodes) wheels += n.name.rfind("Wheel", 0) == 0 ? 1 : 0;
      // Four wheels tell the vehicle from other models in the same display.
      if (wheels >= 4) vehicles.push_back(r);
    }
    // Must stop the test on failure, because the next lines use the first entry and its model
    // data.
    ASSERT_EQ(vehicles.size(), 1u) << v.name() << ": one vehicle model, read, with its wheels";
    EXPECT_EQ(vehicles[0]->model_nodes().size(), vehicles[0]->model_data()->nodes.size()) << v.name();
    // The set drops repeats, so two vehicles sharing a model file leave it smaller than the number
    // of displays.
    files.insert(vehicles[0]->model);
  }
  EXPECT_EQ(files.size(), shop->Vehicels.size()) << "every vehicle looks different";
}

}  // namespace
}  // namespace furrow
