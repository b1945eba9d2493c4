// Scene files in a scratch content folder with a build order, so that tests
// can switch scenes by name and index through a real scene registry.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/World.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneRegistry.h"

namespace furrow::testing {

class SceneFiles {
 public:
  SceneFiles() {
    std::string pattern = (std::filesystem::temp_directory_path() / "furrow-scenes-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("can't make a scratch folder");
    root_ = pattern;
    library_ = std::make_unique<ContentLibrary>(root_);
    registry_ = std::make_unique<SceneRegistry>(*library_);
  }
  ~SceneFiles() {
    registry_.reset();  // waits for a background parse still running
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  SceneFiles(const SceneFiles&) = delete;
  SceneFiles& operator=(const SceneFiles&) = delete;

  // Adds the next scene of the build order.
  void add(const std::string& file, std::vector<std::string> names, const std::string& json) {
    std::ofstream(root_ / file) << json;
    registry_->add_scene(file, std::move(names));
  }
  void attach(World& world) { registry_->attach(world); }
  SceneRegistry& registry() { return *registry_; }

  // Steps frames until the world runs the scene at `index` (at most `frames`).
  static bool step_until_scene(World& world, int index, int frames = 600) {
    for (int i = 0; i < frames && world.current_scene_index() != index; ++i) {
      world.step_frame();
      if (world.current_scene_index() != index) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return world.current_scene_index() == index;
  }

 private:
  std::filesystem::path root_;
  std::unique_ptr<ContentLibrary> library_;
  std::unique_ptr<SceneRegistry> registry_;
};

}  // namespace furrow::testing
