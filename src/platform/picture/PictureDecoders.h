// The decoders behind decode_picture, one per format; the scene's textures call
// the PNG one directly. Both check the size the header declares before they
// decode, and fill `out` only when the whole picture decoded (otherwise it is
// left empty).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/picture/Picture.h"

namespace furrow {

// PNG bytes (libspng) to RGBA within max_pixels and max_side on either side;
// false with why: "picture of WxH pixels is larger than allowed", "damaged
// picture (PNG at byte N: ...)", or why libspng can't be loaded.
bool decode_png(const std::uint8_t* bytes, std::size_t size, Picture& out, std::string& why, std::size_t max_pixels,
                std::uint32_t max_side = 0x7FFFFFFF);

// JPEG bytes (libjpeg-turbo) to RGBA within max_pixels; grey, YCbCr and RGB
// JPEGs, baseline or progressive. False with why as decode_png gives it, or
// "not a picture we show (...)" for a JPEG in other colours (CMYK).
bool decode_jpeg(const std::uint8_t* bytes, std::size_t size, Picture& out, std::string& why, std::size_t max_pixels);

// Checks the size the header declares (the decoders' own reading of it comes
// later) and counts the picture as decoded on this thread; false with why,
// "picture of WxH pixels is larger than allowed", when it is too large. Our own
// reading, so that a size a decoder would call impossible is named as too large.
bool start_decoding(const std::uint8_t* bytes, std::size_t size, std::size_t max_pixels, std::uint32_t max_side,
                    std::string& why);

// "picture of WxH pixels is larger than allowed"
std::string picture_too_large(std::uint64_t width, std::uint64_t height);

// "damaged picture (FORMAT at byte AT: WHAT)", with anything but printable ASCII in WHAT shown as '?'.
std::string damaged_picture(const char* format, std::size_t at, std::string what);

}  // namespace furrow
