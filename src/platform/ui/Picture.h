// A decoded picture: 8-bit RGBA rows, top row first.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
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

// The width and height a PNG's or JPEG's header declares, read without
// decoding; {0, 0} when there is no header to read.
std::pair<std::uint32_t, std::uint32_t> declared_picture_size(const std::uint8_t* bytes, std::size_t size);

// The size a w x h picture takes when scaled to fit max_side x max_side,
// keeping its shape (each side at least one pixel); unchanged when it fits
// (and for a max_side below one).
std::pair<int, int> size_to_fit(int width, int height, int max_side);

// The picture scaled down to size_to_fit(max_side) by area averaging: each new
// pixel is the mean of the old pixels it covers, weighted by how much of each
// it covers and by their alpha (a transparent pixel's colour does not tint its
// neighbours). A picture that already fits comes back as it is.
std::shared_ptr<const Picture> shrink_to_fit(std::shared_ptr<const Picture> picture, int max_side);

// How many pictures decode_picture has decoded on the calling thread, so that
// a frame can be shown to decode none.
std::size_t pictures_decoded_on_this_thread();

}  // namespace furrow
