/*
 * Assembles one game and drives its frames. The constructor settles the folders, takes the data
 * folder's lock, opens the store, then builds the content library, the scene registry and the
 * engine systems on top of one another. start() comes next: it turns a lock refusal noted during
 * construction into a failure, reads the build order and applies the saved settings. step() then
 * advances the world and times it, and print_frame_stats reports what step() gathered.
 */
#include "Host.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "Registration.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "progress/SavedKeys.h"

#ifndef FURROW_SOURCE_CONTENT_DIR
// A relative fallback, so it resolves against the working directory unless the build defines the
// macro.
#define FURROW_SOURCE_CONTENT_DIR "content"
#endif

namespace furrow {

namespace {

// Linux gives ru_maxrss in KiB, hence the division by 1024 for MB. The zeroed struct makes a
// failed call read as 0.
long peak_rss_kib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

}  // namespace

void print_frame_stats(const Host::FrameTimes& s) {
  std::printf("stats: frames %llu, mean %.1f us, worst %.1f us per frame, peak resident %.1f MB\n",
              static_cast<unsigned long long>(s.frames), s.frames ? s.total_us / static_cast<double>(s.frames) : 0.0,
              s.worst_us, static_cast<double>(peak_rss_kib()) / 1024.0);
  std::printf("stats: the first frame ended at %.3f ms of the monotonic clock, the last at %.3f ms\n",
              s.first_frame_end_ms, s.last_frame_end_ms);
}

std::filesystem::path default_content_dir() {
  // A variable that is set but empty counts as unset.
  if (const char* d = std::getenv("FURROW_CONTENT_DIR"); d && *d) return d;
  return FURROW_SOURCE_CONTENT_DIR;
}

// app_ is built from options_, not from the parameter, which has been moved from by then; this
// relies on options_ being declared first.
Host::Host(HostOptions options) : options_(std::move(options)), app_(options_.app) {
  register_all_types();
  if (options_.content_dir.empty()) options_.content_dir = default_content_dir();
  if (options_.data_dir.empty()) options_.data_dir = default_data_dir();
  std::filesystem::path prefs_file =
      options_.prefs_file.empty() ? options_.data_dir / kPrefsFileName : options_.prefs_file;
  if (prefs_file != ":memory:") {
    // One running game per data folder: a second one must not read the store and
    // spend the same coins, nor write over the first one's progress.
    std::filesystem::path folder = prefs_file.has_parent_path() ? prefs_file.parent_path() : ".";
    DataFolderLock::Outcome outcome{};
    pid_t holder = 0;
    std::string why;
    folder_lock_ = DataFolderLock::take(folder, outcome, holder, why);
    // Construction still finishes, on a memory store, and start() reports the refusal. Any other
    // lock failure is just a warning.
    if (outcome == DataFolderLock::Outcome::InUse) {
      refusal_ = why;
      prefs_file = ":memory:";  // touches nothing of the other game's
    } else if (outcome == DataFolderLock::Outcome::Unavailable) {
      log_warning("PREFS", why + "; going on without the lock");
    }
  }
  prefs_ = SqlitePrefStore::open(prefs_file);
  library_ = std::make_unique<ContentLibrary>(options_.content_dir);
  set_default_content_library(library_.get());
  registry_ = std::make_unique<SceneRegistry>(*library_);
  systems_ = std::make_unique<EngineSystems>(app_, prefs_.get(), registry_.get(), options_.ad_fill);
  // The world gets a pointer into options_, so options_ must outlive systems_.
  world().set_service<PromoHosts>(&options_.promo_servers);
}

Host::~Host() {
  // Another Host may have installed its own library since; that one is left in place.
  if (default_content_library() == library_.get()) set_default_content_library(nullptr);
}

std::shared_ptr<const Picture> Host::load_picture(const std::string& name) {
  if (!is_safe_content_name(name)) {
    log_error("RENDER", "'" + name.substr(0, 200) + "' is not a picture name of the content folder");
    return nullptr;
  }
  std::vector<std::uint8_t> bytes;
  std::string why;
  std::shared_ptr<const Picture> pic;
  if (read_whole_file(options_.content_dir / name, bytes, why)) pic = decode_picture(bytes.data(), bytes.size(), why);
  if (!pic) log_error("RENDER", "[" + name + "] " + why);
  return pic;
}

bool Host::start() {
  if (!refusal_.empty()) {
    log_error("PREFS", refusal_);
    return false;
  }
  if (!registry_->read_build_order()) return false;
  progress::apply_saved_settings(world(), *prefs_);
  return true;
}

bool Host::load(const std::string& name_or_file) { return world().load_scene({name_or_file, -1}); }

bool Host::load_index(int index) { return world().load_scene({"", index}); }

void Host::step(float dt) {
  auto t0 = std::chrono::steady_clock::now();
  world().step_frame(dt);
  auto t1 = std::chrono::steady_clock::now();
  double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
  times_.last_frame_end_ms = std::chrono::duration<double, std::milli>(t1.time_since_epoch()).count();
  // The first frame sets both end times but stays out of the count, mean and worst: three steps
  // give frames = 2.
  if (steps_++ == 0) {
    times_.first_frame_end_ms = times_.last_frame_end_ms;
    return;
  }
  ++times_.frames;
  times_.total_us += us;
  times_.worst_us = std::max(times_.worst_us, us);
}

std::uint64_t Host::run_frames(std::uint64_t frames, float dt) {
  std::uint64_t n = 0;
  while (n < frames && !app_.quit_requested()) {
    step(dt);
    ++n;
  }
  return n;
}

}  // namespace furrow
