// The game's command line as a player or a script types it: options that cannot
// both hold are refused with status 2 before the game touches its data folder,
// and the options that do go together still run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FurrowProcess.h"
#include "platform/prefs/PrefStore.h"

namespace furrow::testing {
namespace {

namespace fs = std::filesystem;

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(::testing::TempDir()) / ("furrow-cli-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    script_ = (root_ / "one.script").string();
    std::ofstream(script_) << "frames 1\n";
    catalogue_ = (root_ / "catalogue.xml").string();
    std::ofstream(catalogue_) << "<games><count id=\"1\"/><game id=\"1\"><promoText>Dairy Valley</promoText>"
                                 "<thumbURL>https://cdn.example.org/1.png</thumbURL><Link>market://"
                                 "details?id=com.maker.dairy</Link></game></games>";
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(root_);
  }

  // A fresh, empty data folder for one run, and the arguments that keep the run on
  // loopback and on that folder.
  std::vector<std::string> run_on(const fs::path& data, std::vector<std::string> args) {
    fs::create_directories(data);
    std::vector<std::string> all = {"--data-dir",         data.string(),       "--promo-host",
                                    "http://127.0.0.1:1", "--ads-switch-host", "http://127.0.0.1:1"};
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }

  fs::path root_;
  std::string script_;     // plays one frame and passes
  std::string catalogue_;  // a clean promotion catalogue
};

TEST_F(CommandLine, ContradictoryOptionsExitTwoAndLeaveTheDataFolderEmpty) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  // Each run would otherwise go ahead: the script passes, the ladder is played, the
  // tools run.
  const Case cases[] = {
      {{"--headless", "--window"}, "--headless and --window exclude each other"},
      {{"--window", "--headless", "--frames", "1"}, "--headless and --window exclude each other"},
      {{"--headless", "--autoplay", "--script", script_}, "--autoplay and --script exclude each other"},
      {{"--headless", "--scene", "MainMenu", "--autoplay"}, "--autoplay and --scene exclude each other"},
      {{"--headless", "--autoplay", "--frames", "100"}, "--autoplay and --frames exclude each other"},
      {{"--headless", "--script", script_, "--frames", "5"}, "--script and --frames exclude each other"},
      {{"--stats", "check"}, "--stats and check exclude each other"},
      {{"--autoplay", "ads", "plan", "--calls", "1"}, "--autoplay and ads plan exclude each other"},
      {{"--window", "promo", "check", catalogue_, "--offline"}, "--window and promo check exclude each other"},
      {{"--scene", "MainMenu", "check"}, "--scene and check exclude each other"},
  };
  int run = 0;
  for (const Case& c : cases) {
    fs::path data = root_ / ("refused" + std::to_string(run++));
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    Finished r = run_furrow(run_on(data, c.args));
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find(std::string("furrow: ") + c.says + "\n"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::is_empty(data)) << "no lock taken, no store created; found "
                                    << fs::directory_iterator(data)->path();
  }
}

TEST_F(CommandLine, OptionsThatGoTogetherStillRun) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"--headless", "--scene", "MainMenu", "--frames", "2", "--stats"}, "furrow: ran 2 frames"},
      {{"--headless", "--scene", "MainMenu", "--script", script_, "--stats"},
       "furrow: script passed (1 commands, 1 frames)"},
  };
  int run = 0;
  for (const Case& c : cases) {
    fs::path data = root_ / ("accepted" + std::to_string(run++));
    SCOPED_TRACE(c.says);
    Finished r = run_furrow(run_on(data, c.args));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("stats: frames "), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(data / kPrefsFileName)) << "the run keeps its progress in the named folder";
  }
}

// The benchmark scenes' behaviours belong to the benchmark programs (bench/scene_runner
// plays the same scene: ctest -L bench): the game refuses a scene made of them.
TEST_F(CommandLine, TheGameDoesNotKnowTheBenchmarkScenesBehaviours) {
  const fs::path scene = fs::path(FURROW_TEST_SOURCE_DIR) / ".." / "bench" / "scenes" / "small.scene.json";
  ASSERT_TRUE(fs::is_regular_file(scene)) << scene;
  Finished r = run_furrow(run_on(root_ / "data", {"--headless", "--scene", scene.string(), "--frames", "1"}));
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find("BenchShuttle: unknown class 'BenchShuttle'"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace furrow::testing
