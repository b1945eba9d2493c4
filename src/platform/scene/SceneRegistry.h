// The build order of scenes (content/build.json) and how the world switches
// between them: by name, by index, or in the background.
//
//   {"scenes": [{"file": "scenes/privacy.scene.json", "names": ["PrivacyPolicy"]},
//               {"file": "scenes/mainmenu.scene.json", "names": ["MainMenu", "mainmenu"]}]}
#pragma once

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/World.h"
#include "platform/scene/SceneLoader.h"

namespace furrow {

class SceneRegistry final : public SceneLoader, public FrameSystem {
 public:
  explicit SceneRegistry(ContentLibrary& library) : library_(library) {}

  // Reads build.json from the content root; false after logging what is wrong.
  bool read_build_order(const std::string& file = "build.json");
  // Adds one scene by hand (tests): index = order of adding.
  void add_scene(std::string file, std::vector<std::string> names);

  int scene_count() const { return static_cast<int>(scenes_.size()); }
  // Index of a scene by any of its names (case-sensitive), or -1.
  int index_of(const std::string& name) const;
  const std::string& primary_name(int index) const;
  const std::string& file_of(int index) const { return scenes_.at(static_cast<std::size_t>(index)).file; }

  // Installs itself as the world's loader and frame system.
  void attach(World& world);
  // Parses the scene's file on a worker thread; the world switches to it once parsed.
  void load_in_background(World& world, const std::string& name);
  bool background_load_pending() const { return pending_.has_value(); }
  // Waits until a background parse has finished, so that the next frame switches
  // to it (scripted play, which must not depend on how fast the machine is).
  void finish_background_load();

  bool build(World& world, const SceneRequest& request, BuiltScene& out) override;
  void deliver(World& world) override;

 private:
  struct Entry {
    std::string file;
    std::vector<std::string> names;
  };
  struct Pending {
    SceneRequest request;
    std::future<std::shared_ptr<const nlohmann::json>> parsed;
  };
  std::shared_ptr<const nlohmann::json> document_for(int index, const std::string& name, std::string& label);

  ContentLibrary& library_;
  std::vector<Entry> scenes_;
  std::optional<Pending> pending_;
};

}  // namespace furrow
