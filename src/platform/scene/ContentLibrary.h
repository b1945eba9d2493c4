// The content folder: its files by their relative names, each JSON file parsed once
// and shared, and the rule for names that may come from a scene or a download.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace furrow {

// Parsed content files, read once and shared.
class ContentLibrary {
 public:
  explicit ContentLibrary(std::filesystem::path root);
  const std::filesystem::path& root() const { return root_; }
  // A file below the content root, by its relative name ("templates/bus.json").
  // nullptr after logging an error when the name is unsafe or the file does not parse.
  std::shared_ptr<const nlohmann::json> document(const std::string& relative);
  // A file anywhere (a level designer's scene given on the command line).
  std::shared_ptr<const nlohmann::json> document_at(const std::filesystem::path& file, const std::string& label);

 private:
  std::filesystem::path root_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<const nlohmann::json>> cache_;
};

// True for names like "templates/bus.json": no absolute paths, no "..", plain characters.
bool is_safe_content_name(std::string_view name);

// The library templates are read from when a loader has none of its own.
void set_default_content_library(ContentLibrary* library);
ContentLibrary* default_content_library();

}  // namespace furrow
