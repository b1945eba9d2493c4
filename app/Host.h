// Puts a game together: the world, the saved store, the content and the scene
// order, and runs frames. The executable and the integration tests share it.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/EngineSystems.h"
#include "platform/adclients/AdClients.h"
#include "platform/core/App.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/net/Http.h"
#include "platform/net/PromoHosts.h"
#include "platform/picture/Picture.h"
#include "platform/prefs/DataFolderLock.h"
#include "platform/prefs/PrefStore.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneRegistry.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UiSystem.h"

namespace furrow {

struct HostOptions {
  std::filesystem::path content_dir;  // empty: the built-in default
  std::filesystem::path data_dir;     // empty: default_data_dir()
  std::filesystem::path prefs_file;   // empty: data_dir / prefs.sqlite; ":memory:" for none
  AppSettings app = default_app_settings();
  AdFill ad_fill;            // how the desktop ad clients answer
  PromoHosts promo_servers;  // a run's promotion servers; empty: the scenes' addresses
};

// Where the shipped content lives: $FURROW_CONTENT_DIR, else the source tree's content/.
std::filesystem::path default_content_dir();

class Host {
 public:
  explicit Host(HostOptions options);
  ~Host();

  // Reads the build order and applies the saved settings; false after logging why
  // (also when another running game holds the data folder: see refusal()).
  bool start();
  // Why this game may not use its data folder (another game holds it), or empty.
  const std::string& refusal() const { return refusal_; }
  // Loads a scene now (by build name, or a scene file); false when it did not load.
  bool load(const std::string& name_or_file);
  bool load_index(int index);
  // A picture of the content folder by its relative name ("pictures/tractor.png"); nullptr after logging why.
  std::shared_ptr<const Picture> load_picture(const std::string& name);
  // Runs one frame and keeps its wall time for the frame statistics.
  void step(float dt = kHeadlessFrameTime);
  // Runs frames until `frames` ran or the game quit; returns the frames run.
  std::uint64_t run_frames(std::uint64_t frames, float dt = kHeadlessFrameTime);

  World& world() { return systems_->world(); }
  App& app() { return app_; }
  PrefStore& prefs() { return *prefs_; }
  SceneRegistry& scenes() { return *registry_; }
  ContentLibrary& content() { return *library_; }
  const std::filesystem::path& content_dir() const { return options_.content_dir; }
  Input& input() { return systems_->input(); }
  EngineSystems& systems() { return *systems_; }

  struct FrameTimes {
    std::uint64_t frames = 0;  // after start-up (the first frame starts the scene)
    double total_us = 0;
    double worst_us = 0;
    // When the first and the latest frame ended, in milliseconds of the monotonic clock
    // (CLOCK_MONOTONIC), so that a program that started the game can tell how long it
    // took to get there.
    double first_frame_end_ms = 0;
    double last_frame_end_ms = 0;
  };
  const FrameTimes& frame_times() const { return times_; }
  AdClients& ad_clients() { return systems_->ad_clients(); }
  NetSystem& net() { return systems_->net(); }
  UiSystem& ui() { return systems_->ui(); }

 private:
  HostOptions options_;
  App app_;
  std::string refusal_;
  std::unique_ptr<DataFolderLock> folder_lock_;  // before the store: released after it closes
  std::unique_ptr<SqlitePrefStore> prefs_;
  std::unique_ptr<ContentLibrary> library_;
  std::unique_ptr<SceneRegistry> registry_;
  std::unique_ptr<EngineSystems> systems_;  // the world and its systems; after what the world uses, so it goes first
  FrameTimes times_;
  std::uint64_t steps_ = 0;
};

// Prints the "stats: ..." lines of --stats: frames, their mean and worst wall time, the
// peak resident memory, and when the first and the latest frame ended.
void print_frame_stats(const Host::FrameTimes& times);

}  // namespace furrow
