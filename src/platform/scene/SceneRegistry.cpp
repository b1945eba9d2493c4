/*
 * Keeps the ordered list of scene files and turns a scene name or index into a built scene.
 * read_build_order or add_scene fills scenes_, and attach then registers this object with the
 * world. A direct switch goes through build, which finds the document and hands it to build_scene.
 * A background load parses on a worker thread first; deliver later turns the finished parse into
 * an ordinary scene request, so both ways end in build.
 */
#include "platform/scene/SceneRegistry.h"

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

namespace furrow {

using nlohmann::json;

// Entries gather in a local list that replaces scenes_ only when the whole file is good, so a
// failed read keeps the former order. A bad scene doesn't stop the loop, so one run logs the
// faults of all scenes.
bool SceneRegistry::read_build_order(const std::string& file) {
  auto doc = library_.document(file);
  if (!doc) return false;
  const json& d = *doc;
  if (!d.is_object() || !d.contains("scenes") || !d["scenes"].is_array() || d["scenes"].empty()) {
    log_line("SCENE: [" + file + "] expected {\"scenes\": [...]} with at least one scene");
    return false;
  }
  std::vector<Entry> entries;
  bool ok = true;
  for (std::size_t i = 0; i < d["scenes"].size(); ++i) {
    const json& s = d["scenes"][i];
    std::string at = "scenes[" + std::to_string(i) + "]";
    if (!s.is_object() || !s.contains("file") || !s["file"].is_string() || !s.contains("names") ||
        !s["names"].is_array() || s["names"].empty()) {
      log_line("SCENE: [" + file + "] " + at + ": needs a \"file\" string and a non-empty \"names\" array");
      ok = false;
      continue;
    }
    Entry e{s["file"].get<std::string>(), {}};
    for (const json& n : s["names"]) {
      if (!n.is_string()) {
        log_line("SCENE: [" + file + "] " + at + ": scene names must be strings");
        ok = false;
        continue;
      }
      e.names.push_back(n.get<std::string>());
    }
    entries.push_back(std::move(e));
  }
  if (!ok) return false;
  scenes_ = std::move(entries);
  return true;
}

void SceneRegistry::add_scene(std::string file, std::vector<std::string> names) {
  scenes_.push_back({std::move(file), std::move(names)});
}

// A name listed under two scenes finds the earlier one.
int SceneRegistry::index_of(const std::string& name) const {
  for (std::size_t i = 0; i < scenes_.size(); ++i)
    for (const std::string& n : scenes_[i].names)
      if (n == name) return static_cast<int>(i);
  return -1;
}

const std::string& SceneRegistry::primary_name(int index) const {
  return scenes_.at(static_cast<std::size_t>(index)).names.front();
}

void SceneRegistry::attach(World& world) {
  world.set_scene_loader(this);
  world.add_system(this);
  world.set_service<SceneRegistry>(this);
}

std::shared_ptr<const json> SceneRegistry::document_for(int index, const std::string& name, std::string& label) {
  if (index >= 0) {
    label = scenes_[static_cast<std::size_t>(index)].file;
    return library_.document(label);
  }
  // A scene file given directly (a level designer's file on the command line).
  if (name.size() > 5 && name.ends_with(".json")) {
    label = name;
    return library_.document_at(name, name);
  }
  log_line("SCENE: no scene named '" + name + "' in the build order");
  return nullptr;
}

bool SceneRegistry::build(World& world, const SceneRequest& request, BuiltScene& out) {
  int index = request.index >= 0 ? request.index : index_of(request.name);
  // Has to come before document_for, which indexes scenes_ without a range check. With two scenes,
  // index 2 is refused here. An unknown name leaves index at -1 and goes on, as it may be a file
  // path.
  if (request.index >= scene_count()) {
    log_line("SCENE: no scene at build index " + std::to_string(request.index));
    return false;
  }
  std::string label;
  auto doc = document_for(index, request.name, label);
  if (!doc) return false;
  out.index = index;
  out.name = index >= 0 ? primary_name(index) : request.name;
  out.roots.clear();
  return build_scene(world, *doc, label, &library_, out.roots);
}

void SceneRegistry::load_in_background(World& world, const std::string& name) {
  int index = index_of(name);
  (void)world;
  if (index < 0) {
    log_line("SCENE: no scene named '" + name + "' in the build order");
    return;
  }
  std::string file = scenes_[static_cast<std::size_t>(index)].file;
  ContentLibrary* lib = &library_;
  // The worker gets its own copy of the file name. Assigning over an earlier pending load waits
  // for that parse to end, as futures from std::async do, and its scene is then not requested.
  pending_ = Pending{{name, index}, std::async(std::launch::async, [lib, file] { return lib->document(file); })};
}

void SceneRegistry::finish_background_load() {
  if (pending_) pending_->parsed.wait();
}

void SceneRegistry::deliver(World& world) {
  if (!pending_) return;
  // A zero wait only polls, so a slow parse doesn't hold up the frame.
  if (pending_->parsed.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  auto doc = pending_->parsed.get();
  // Copied out first, because reset destroys the request together with the future.
  SceneRequest req = pending_->request;
  pending_.reset();
  if (doc) world.request_scene(req);  // parsed and cached: the switch at the end of this frame builds it
}

}  // namespace furrow
