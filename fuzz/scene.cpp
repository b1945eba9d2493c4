// Fuzz target: a scene file loaded into a world where every game class is
// registered (as the content checker builds the shipped scenes), with one
// template of its own that the scene can "use".
//
// Input: the scene's bytes; after a line "@@template@@" the rest is the
// template file templates/input.json. The shipped templates are there too.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "Registration.h"
#include "platform/core/World.h"
#include "platform/scene/SceneLoader.h"

namespace fs = std::filesystem;

namespace {

fs::path g_content;  // a content folder of this run

std::size_t object_count(const furrow::World& world) {
  std::size_t n = 0;
  world.for_each_object([&](furrow::SceneObject&) { ++n; });
  return n;
}

bool logged_scene_error(const furrow::LogCapture& log) {
  for (const std::string& l : log.lines())
    if (l.rfind("SCENE: [", 0) == 0) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  furrow::fuzz::quiet_log();
  furrow::register_all_types();
  g_content = fs::temp_directory_path() / ("furrow-fuzz-scene-" + std::to_string(::getpid()));
  fs::remove_all(g_content);
  fs::create_directories(g_content);
  fs::copy(fs::path(FURROW_CONTENT_SOURCE_DIR) / "templates", g_content / "templates", fs::copy_options::recursive);
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(g_content, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace furrow;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  constexpr std::string_view kSplit = "\n@@template@@\n";
  std::string_view scene = input, tmpl;
  if (std::size_t at = input.find(kSplit); at != std::string_view::npos) {
    scene = input.substr(0, at);
    tmpl = input.substr(at + kSplit.size());
  }
  fs::path tmpl_file = g_content / "templates" / "input.json";
  if (tmpl.data()) {
    std::ofstream(tmpl_file, std::ios::binary).write(tmpl.data(), static_cast<std::streamsize>(tmpl.size()));
  } else {
    fs::remove(tmpl_file);
  }

  ContentLibrary library(g_content);
  World world;
  LogCapture log;
  auto doc = parse_scene_text(scene, "fuzz");
  if (!doc) {
    fuzz::expect(logged_scene_error(log), "a scene that is not JSON was refused without a SCENE error");
    return 0;
  }
  std::vector<SceneObject*> roots;
  if (!build_scene(world, *doc, "fuzz", &library, roots)) {
    fuzz::expect(logged_scene_error(log), "a scene that failed to build logged no SCENE error");
    fuzz::expect(roots.empty() && object_count(world) == 0, "a scene that failed to build left objects behind");
  } else {
    for (SceneObject* r : roots) world.discard_dormant(*r);
    fuzz::expect(object_count(world) == 0, "discarding a built scene left objects behind");
  }

  // The template on its own, as a component's template field copies it at run time.
  if (auto t = library.document("templates/input.json")) {
    std::vector<SceneObject*> copy;
    if (build_scene(world, *t, "templates/input.json", &library, copy))
      for (SceneObject* r : copy) world.discard_dormant(*r);
    fuzz::expect(object_count(world) == 0, "a template left objects behind");
  }
  return 0;
}
