/*
 * Turns relative names into parsed JSON documents below a root folder. A request passes the name
 * check first, then the cache, and only then reads and parses the file. Failures are logged and
 * give a null pointer.
 */
#include "platform/scene/ContentLibrary.h"

#include <nlohmann/json.hpp>

#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneLoader.h"

namespace furrow {

using nlohmann::json;

namespace {

ContentLibrary* g_default_library = nullptr;

}  // namespace

ContentLibrary::ContentLibrary(std::filesystem::path root) : root_(std::move(root)) {}

bool is_safe_content_name(std::string_view name) {
  if (name.empty() || name.size() > 200 || name.front() == '/') return false;
  for (char ch : name) {
    bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' ||
              ch == '-' || ch == '.' || ch == '/';
    if (!ok) return false;
  }
  std::size_t pos = 0;
  // The loop also runs with pos at the very end, so a trailing slash counts: "a/" leaves an empty
  // last part and is refused, like "a//b".
  while (pos <= name.size()) {
    std::size_t slash = name.find('/', pos);
    std::string_view part = name.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) break;
    pos = slash + 1;
  }
  return true;
}

// Neither checks the name nor uses the cache: each call reads the file again.
std::shared_ptr<const json> ContentLibrary::document_at(const std::filesystem::path& file, const std::string& label) {
  std::string text, why;
  if (!read_whole_file(file, text, why)) {
    log_line("SCENE: [" + label + "] " + why);
    return nullptr;
  }
  return parse_scene_text(text, label);
}

std::shared_ptr<const json> ContentLibrary::document(const std::string& relative) {
  if (!is_safe_content_name(relative)) {
    log_line("SCENE: [" + relative.substr(0, 200) + "] not a content file name (plain relative names only)");
    return nullptr;
  }
  {
    std::lock_guard lock(mutex_);
    if (auto it = cache_.find(relative); it != cache_.end()) return it->second;
  }
  // Read outside the lock, so a slow file doesn't hold up other lookups. A failed document isn't
  // cached, and the next request tries again.
  auto doc = document_at(root_ / relative, relative);
  if (doc) {
    std::lock_guard lock(mutex_);
    cache_[relative] = doc;
  }
  return doc;
}

void set_default_content_library(ContentLibrary* library) { g_default_library = library; }
ContentLibrary* default_content_library() { return g_default_library; }

}  // namespace furrow
