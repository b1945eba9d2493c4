#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ContentChecker.h"
#include "platform/core/Log.h"

namespace furrow {
namespace {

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

struct BrokenContent : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("furrow-check-" + std::to_string(::getpid()));
  void SetUp() override {
    set_log_echo(false);
    fs::remove_all(dir);
    fs::copy(FURROW_CONTENT_SOURCE_DIR, dir, fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(dir); }
  void write(const std::string& name, const std::string& text) {
    fs::create_directories((dir / name).parent_path());
    std::ofstream(dir / name) << text;
  }
};

TEST_F(BrokenContent, EveryMissingPieceIsNamedWithFileAndPath) {
  write("scenes/gameplay.scene.json", R"({"objects": [
    {"name": "GameManager", "components": [{"class": "gameplaycontroller", "Missions": ["Levels/L0", "Levels/L1"], "MissionTime": [60]}]},
    {"name": "Levels", "children": [{"name": "L0", "children": [
      {"name": "Tractor", "components": [{"class": "tractorCon", "QuadGrains": "Levels/L0/Tractor"}]},
      {"name": "Plogh", "tag": "Back"},
      {"name": "Point", "tag": "Mission"},
      {"name": "Pile", "tag": "WheatSmall", "children": [{"name": "Sprout"}]}]}, {"name": "L1"}]}
  ]})");
  auto problems = check_content(dir);
  std::string all = joined(problems);
  for (const char* want : {
           "CHECK: [scenes/gameplay.scene.json] /Levels/L0/Plogh tagged \"Back\": has no ConfigurableJoint",
           "CHECK: [scenes/gameplay.scene.json] /Levels/L0/Point tagged \"Mission\": needs a child 0 and a "
           "MinimapMarker",
           "CHECK: [scenes/gameplay.scene.json] /Levels/L0/Pile tagged \"WheatSmall\": needs two children",
           "CHECK: [scenes/gameplay.scene.json] /GameManager gameplaycontroller.failedpanel: is not set",
           "CHECK: [scenes/gameplay.scene.json] /GameManager gameplaycontroller.Missions: needs 15 level roots, has 2",
           "CHECK: [scenes/gameplay.scene.json] /GameManager gameplaycontroller.MissionTime: needs 15 entries, has 1",
           "CHECK: [scenes/gameplay.scene.json] /Levels/L1 level 1 root: has no child 0 (the vehicle)",
           "CHECK: [scenes/gameplay.scene.json] /Levels/L0/Tractor tractorCon.cam2: is not set (used when the tractor "
           "meets the tag \"Mission\")",
       })
    EXPECT_NE(all.find(want), std::string::npos) << "want: " << want << "\ngot:\n" << all;
  EXPECT_EQ(all.find("tractorCon.Can1"), std::string::npos) << "no milk cans in this level, so they are not needed";
}

TEST_F(BrokenContent, ALoadErrorIsReportedAsTheLoaderSaysIt) {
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
