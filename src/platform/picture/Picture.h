// Pictures: PNG and JPEG bytes from content files and downloads decoded to
// 8-bit RGBA rows, top row first, and scaled down to the size they are shown at.
// PNG is decoded by libspng, JPEG by libjpeg-turbo, each opened the first time a
// picture of its kind is decoded (a headless run that shows none never maps them).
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

// "PNG" or "JPEG" when the bytes start as one does; nullptr for anything else.
const char* picture_format(const std::uint8_t* bytes, std::size_t size);

// Decodes PNG or JPEG bytes; nullptr and a reason when they are not a picture
// we accept: "not a PNG or JPEG picture (...)", "picture of WxH pixels is larger
// than allowed" (read from the header, before anything is decoded), or "damaged
// picture (PNG|JPEG at byte N: what is wrong)", N being how far the decoder had
// read (for coded JPEG data, the start of the stretch it was reading). A JPEG
// the decoder calls corrupt, even where it could guess the pixels, is damaged.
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

// How many pictures have been decoded on the calling thread (by decode_picture,
// or a texture by its decoder), so that a frame can be shown to decode none.
std::size_t pictures_decoded_on_this_thread();

}  // namespace furrow
