// Reading a whole file in one go: its size first, then reads straight into storage
// of that size (no growing buffer, no stream-to-string copy).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace furrow {

// False with why (naming the file) when it can't be opened, is not a plain file,
// or can't be read to its end.
bool read_whole_file(const std::filesystem::path& file, std::string& out, std::string& why);
bool read_whole_file(const std::filesystem::path& file, std::vector<std::uint8_t>& out, std::string& why);

}  // namespace furrow
