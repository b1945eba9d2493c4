/*
 * Runs check_content over the shipped content and over damaged copies of it, and compares the
 * problem lines it returns. The shipped content must give none, which makes it the baseline for
 * the rest. The BrokenContent fixture copies that content to a temporary directory, where a test
 * replaces a file or edits its JSON before checking the copy, so the source directory is never
 * written to. Problems the checker finds itself start with "CHECK:", those of the scene loader
 * with "SCENE:". PanelKeeper is registered with the engine's types so that a scene can name it
 * like a shipped class.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "ContentChecker.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"

namespace furrow {
namespace {

// A class as it stands after its needed field was renamed ("failedpanel" became "failedPanel"):
// the need is declared with the field, so it keeps the new name.
class PanelKeeper : public Behaviour {
  FURROW_BEHAVIOUR(PanelKeeper)
 public:
  ObjectRef failedPanel;
};
// Required travels with the field's name and member pointer in one call, so a rename here changes
// the name in the "is not set" report too; no separate list of needed fields has to follow.
void PanelKeeper::reflect(Reflector<PanelKeeper>& r) { r.field("failedPanel", &PanelKeeper::failedPanel, Required); }
FURROW_IMPLEMENT(PanelKeeper)

[[maybe_unused]] const bool registered = [] {
  // Runs while the program initialises its statics, before any test, so the class name is known by
  // the time a scene with a PanelKeeper component is checked. The bool exists only to give the
  // call a place to run.
  types().add(PanelKeeper::static_type());
  return true;
}();

namespace fs = std::filesystem;

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

TEST(ContentCheck, TheShippedContentHasNoProblems) {
  set_log_echo(false);
  auto problems = check_content(FURROW_CONTENT_SOURCE_DIR);
  EXPECT_TRUE(problems.empty()) << joined(problems);
}

// Gives each test its own writable copy of the shipped content in dir. Tests that loop over cases
// call SetUp again themselves to undo the previous case's edit.
struct BrokenContent : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("furrow-check-" + std::to_string(::getpid()));
  void SetUp() override {
    set_log_echo(false);
    // fs::copy without an overwrite option fails on files that already exist, so the old copy has
    // to go first, both on a repeated SetUp and after a run that left its directory behind.
    fs::remove_all(dir);
    fs::copy(FURROW_CONTENT_SOURCE_DIR, dir, fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Replaces the whole file, creating its directories when needed. The stream is a temporary and
  // closes at once, so check_content reads the complete text.
  void write(const std::string& name, const std::string& text) {
    fs::create_directories((dir / name).parent_path());
    std::ofstream(dir / name) << text;
  }
  // Switches one object of a template file on at start; `path` runs from its root object by names.
  void switch_on(const std::string& name, const std::vector<std::string>& path) {
    nlohmann::json doc = nlohmann::json::parse(std::ifstream(dir / name));
    // Points into doc, so the change made at the end of the walk lands in the document that is
    // written back. Only the first root object is considered, and path[0] must be its name.
    nlohmann::json* node = &doc["objects"][0];
    ASSERT_EQ(node->value("name", ""), path.front()) << name;
    for (std::size_t i = 1; i < path.size(); ++i) {
      nlohmann::json* next = nullptr;
      // For the path L7, Depot, Drop the walk starts at L7 and goes down one level per name. A
      // node without children gives an empty loop, next stays null and the check below reports the
      // missing name. Should two children share a name, the last one is taken.
      for (nlohmann::json& c : (*node)["children"])
        if (c.value("name", "") == path[i]) next = &c;
      // A failed ASSERT leaves switch_on but not the test that called it; the file then stays as
      // it was.
      ASSERT_NE(next, nullptr) << name << ": no " << path[i];
      node = next;
    }
    (*node)["active"] = true;
    write(name, doc.dump(1));
  }
};

// Must match the checker's wording to the letter, since the tests both search for it and count on
// its absence.
constexpr const char* kLiveAtStart =
    "is live from the level's start, so reaching it wins before the level's work is done (keep it off until the step "
    "before it switches it on)";

struct SwitchedOn {
  const char* file;
  std::vector<std::string> path;
  const char* reported;  // the object path and tag reported, or nullptr when nothing is
};

TEST_F(BrokenContent, ACompletionPointSwitchedOnAtStartIsReportedWithItsLevelFileAndPath) {
  // The objects are edited in the level files, yet the checker reports them through the scene that
  // uses them: the bracket gives the scene and then the level file, and the path starts at the
  // scene's Levels object.
  const SwitchedOn cases[] = {
      {"levels/level07.json",
       {"L7", "Depot", "Drop"},
       "[scenes/gameplay.scene.json > levels/level07.json] /Levels/L7/Depot/Drop tagged \"DropWheat\""},
      {"levels/level00.json",
       {"L0", "SiloDrop"},
       "[scenes/gameplay.scene.json > levels/level00.json] /Levels/L0/SiloDrop tagged \"DropWheat\""},
      {"levels/level01.json",
       {"L1", "Dairy"},
       "[scenes/gameplay.scene.json > levels/level01.json] /Levels/L1/Dairy tagged \"Complete\""},
      // One of the market's three gates open is not enough to reach it.
      {"levels/level03.json", {"L3", "Loaded1"}, nullptr},
  };
  for (const SwitchedOn& c : cases) {
    SCOPED_TRACE(c.file);
    // Without this, the point switched on by the case before would still be live and be reported
    // as well, breaking the check for a single report.
    SetUp();  // a fresh copy of the shipped content for each case
    switch_on(c.file, c.path);
    std::string all = joined(check_content(dir));
    if (c.reported) {
      EXPECT_NE(all.find(std::string("CHECK: ") + c.reported + ": " + kLiveAtStart), std::string::npos) << all;
      // The first and last occurrence coincide only when the text appears once, so no other
      // completion point may be reported along with the expected one.
      EXPECT_EQ(all.find(kLiveAtStart), all.rfind(kLiveAtStart)) << "only the one switched on:\n" << all;
    } else {
      EXPECT_EQ(all.find(kLiveAtStart), std::string::npos) << all;
    }
  }
}

TEST_F(BrokenContent, ALiveCompletionPointIsReportedOnlyWhereWorkComesBeforeIt) {
  // Three small levels, one per rule. L0 has a Mission point to visit before its live market, so
  // it is reported. L1 has nothing but the market, so reaching it is the whole level. L2 has bales
  // to attach first, but the collider of its Drop is disabled, so the point cannot be reached yet.
  // The scene lacks much else, which is why the checks look only for these paths.
  write("scenes/gameplay.scene.json", R"({"objects": [
    {"name": "Levels", "children": [
      {"name": "L0", "children": [
        {"name": "Point", "tag": "Mission", "children": [{"name": "Park"}], "components": [{"class": "MinimapMarker"}]},
        {"name": "Market", "tag": "Complete", "components": [{"class": "Collider", "is_trigger": true}]}]},
      {"name": "L1", "children": [
        {"name": "Market", "tag": "Complete", "components": [{"class": "Collider", "is_trigger": true}]}]},
      {"name": "L2", "children": [
        {"name": "Bales", "tag": "attach"},
        {"name": "Drop", "tag": "DropWheat", "children": [{"name": "Spot"}],
         "components": [{"class": "Collider", "is_trigger": true, "enabled": false}, {"class": "MinimapMarker"}]}]}]}
  ]})");
  std::string all = joined(check_content(dir));
  EXPECT_NE(all.find("CHECK: [scenes/gameplay.scene.json] /Levels/L0/Market tagged \"Complete\": " +
                     std::string(kLiveAtStart)),
            std::string::npos)
      << all;
  EXPECT_EQ(all.find("/Levels/L1/Market"), std::string::npos) << "a level of nothing but a drive there:\n" << all;
  EXPECT_EQ(all.find("/Levels/L2/Drop"), std::string::npos) << "a volume whose collider is off:\n" << all;
}

TEST_F(BrokenContent, EveryMissingPieceIsNamedWithFileAndPath) {
  // Each object lacks one thing the checker wants: Pile has one child instead of two, Missions has
  // 2 of 15 roots, MissionTime 1 of 15 entries. L0 has the tractor as child 0, so only the empty
  // L1 is reported for its vehicle.
  write("scenes/gameplay.scene.json", R"({"objects": [
    {"name": "GameManager", "components": [{"class": "gameplaycontroller", "Missions": ["Levels/L0", "Levels/L1"], "MissionTime": [60]}]},
    {"name": "Levels", "children": [{"name": "L0", "children": [
      {"name": "Tractor", "components": [{"class": "tractorCon", "QuadGrains": "Levels/L0/Tractor"}]},
      {"name": "Plogh", "tag": "Back"},
      {"name": "Point", "tag": "Mission"},
      {"name": "Pile", "tag": "WheatSmall", "children": [{"name": "Sprout"}]},
      {"name": "Gate", "components": [{"class": "Animator", "controller": "swing"}]}]}, {"name": "L1"}]}
  ]})");
  auto problems = check_content(dir);
  std::string all = joined(problems);
  for (const char* want : {
           "CHECK: [scenes/gameplay.scene.json] /Levels/L0/Plogh tagged \"Back\": has no ConfigurableJoint",
           "CHECK: [scenes/gameplay.scene.json] /Levels/L0/Point tagged \"Mission\": needs a child 0 and a "
           "MinimapMarker",
           "CHECK: [scenes/gameplay.scene.json] /Levels/L0/Pile tagged \"WheatSmall\": needs two children",
           "CHECK: [scenes/gameplay.scene.json] /Levels/L0/Gate Animator.controller: no clip called 'swing' (walk, "
           "unload, tip, fill)",
           "CHECK: [scenes/gameplay.scene.json] /GameManager gameplaycontroller.failedpanel: is not set",
           "CHECK: [scenes/gameplay.scene.json] /GameManager gameplaycontroller.Missions: needs 15 level roots, has 2",
           "CHECK: [scenes/gameplay.scene.json] /GameManager gameplaycontroller.MissionTime: needs 15 entries, has 1",
           "CHECK: [scenes/gameplay.scene.json] /Levels/L1 level 1 root: has no child 0 (the vehicle)",
           "CHECK: [scenes/gameplay.scene.json] /Levels/L0/Tractor tractorCon.cam2: is not set (used when the tractor "
           "meets the tag \"Mission\")",
       })
    EXPECT_NE(all.find(want), std::string::npos) << "want: " << want << "\ngot:\n" << all;
  // Some tractorCon fields are needed only if the level has objects that use them. cam2 is
  // reported because Point carries the tag "Mission"; Can1 is unset too but must stay unreported.
  EXPECT_EQ(all.find("tractorCon.Can1"), std::string::npos) << "no milk cans in this level, so they are not needed";
}

// Each case edits the game manager of a copy of the shipped gameplay scene.
TEST_F(BrokenContent, ANeededFieldIsReportedUnderTheNameItHasNow) {
  using Edit = void (*)(nlohmann::json & manager);
  struct Case {
    const char* what;
    Edit edit;
    const char* reported;
  };
  // The reported texts are whole problem lines, not fragments. Null stands for a reference that is
  // not set, and inside a list the report adds the index, as in Missions[3].
  const Case cases[] = {
      {"the failed panel left out", [](nlohmann::json& m) { m["components"][0]["failedpanel"] = nullptr; },
       "CHECK: [scenes/gameplay.scene.json] /GameManager gameplaycontroller.failedpanel: is not set"},
      {"a level root left out", [](nlohmann::json& m) { m["components"][0]["Missions"][3] = nullptr; },
       "CHECK: [scenes/gameplay.scene.json] /GameManager gameplaycontroller.Missions[3]: is not set"},
      {"the scene writes the old name of a renamed field",
       [](nlohmann::json& m) {
         // Moves the value to a name the class does not declare. This is caught while loading,
         // hence the "SCENE:" prefix.
         nlohmann::json& gc = m["components"][0];
         gc["failedPanel"] = gc["failedpanel"];
         gc.erase("failedpanel");
       },
       "SCENE: [scenes/gameplay.scene.json] /GameManager gameplaycontroller.failedPanel: no field 'failedPanel' in "
       "gameplaycontroller"},
      {"a class whose needed field was renamed, not set",
       [](nlohmann::json& m) {
         // Adds a component with a class and no fields, so its one required field stays unset.
         m["components"].push_back({{"class", "PanelKeeper"}});
       },
       "CHECK: [scenes/gameplay.scene.json] /GameManager PanelKeeper.failedPanel: is not set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();  // a fresh copy of the shipped content for each case
    const std::string scene = "scenes/gameplay.scene.json";
    nlohmann::json doc = nlohmann::json::parse(std::ifstream(dir / scene));
    nlohmann::json& manager = doc["objects"][0];
    // The edits address the manager and its controller by position, objects[0] and components[0].
    // These two checks stop the test if the shipped scene is reordered, before an edit can hit the
    // wrong object.
    ASSERT_EQ(manager.value("name", ""), "GameManager");
    ASSERT_EQ(manager["components"][0].value("class", ""), "gameplaycontroller");
    c.edit(manager);
    write(scene, doc.dump(1));
    auto problems = check_content(dir);
    // Compares entire lines and wants exactly one match, so a field reported twice fails as well.
    // Other problems caused by the same edit are allowed.
    EXPECT_EQ(std::count(problems.begin(), problems.end(), std::string(c.reported)), 1)
        << "want once: " << c.reported << "\ngot:\n"
        << joined(problems);
  }
}

TEST_F(BrokenContent, ALoadErrorIsReportedAsTheLoaderSaysIt) {
  // The button targets its own object, which exists but has no component offering OnClickPlay. The
  // loader's message, with the index of the on_click entry, must reach the problem list unchanged.
  write("scenes/mainmenu.scene.json", R"({"objects": [{"name": "Menu", "components": [{"class": "Button",
      "on_click": [{"target": "Menu", "operation": "OnClickPlay"}]}]}]})");
  auto problems = check_content(dir);
  EXPECT_NE(joined(problems).find(
                "SCENE: [scenes/mainmenu.scene.json] /Menu Button: on_click[0]: 'Menu' has no operation 'OnClickPlay'"),
            std::string::npos)
      << joined(problems);
}

}  // namespace
}  // namespace furrow
