// `furrow check`: loads every scene of the build order and every template, and
// reports, with file and object path, each reference, tag, name, child or
// component that a class needs and that is missing, and each farm level's
// completion point that can be reached before the level's work is done.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace furrow {

// Every problem found, one line each; empty when the content is sound.
std::vector<std::string> check_content(const std::filesystem::path& content_dir);

}  // namespace furrow
