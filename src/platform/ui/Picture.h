// A decoded picture: 8-bit RGBA rows, top row first.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace furrow {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// Decodes PNG or JPEG bytes; nullptr and a reason when they are not a picture
// we accept (unknown format, damaged, or larger than max_pixels).
std::shared_ptr<const Picture> decode_picture(const std::uint8_t* bytes, std::size_t size, std::string& why,
                                              std::size_t max_pixels = 4096 * 4096);

}  // namespace furrow
