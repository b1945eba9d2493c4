// A game whose build order holds one scene "A", written to a scratch content folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Host.h"
#include "platform/core/Log.h"

namespace furrow {

struct OneSceneGame : ::testing::Test {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("furrow-game-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::unique_ptr<Host> host;

  // Writes the scene and starts a fresh game on it (an in-memory store).
  void start(const std::string& scene_json) {
    host.reset();
    set_log_echo(false);
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream(dir / "build.json") << R"({"scenes": [{"file": "scenes/a.json", "names": ["A"]}]})";
    std::ofstream(dir / "scenes/a.json") << scene_json;
    HostOptions o;
    o.content_dir = dir;
    o.prefs_file = ":memory:";
    host = std::make_unique<Host>(o);
    ASSERT_TRUE(host->start());
    ASSERT_TRUE(host->load_index(0));
  }
  void TearDown() override {
    host.reset();
    std::filesystem::remove_all(dir);
  }
};

}  // namespace furrow
