// Small pictures encoded in memory for tests (PNG and JPEG).
#pragma once

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstdint>
#include <string>
#include <vector>

namespace furrow::testing {

namespace detail {
inline void append_bytes(void* out, void* data, int size) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}
inline std::vector<std::uint8_t> solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::vector<std::uint8_t> px;
  for (int i = 0; i < w * h; ++i) px.insert(px.end(), {r, g, b, 255});
  return px;
}
}  // namespace detail

// A picture of one colour, w by h pixels.
inline std::string png_picture(int w, int h, std::uint8_t r = 200, std::uint8_t g = 40, std::uint8_t b = 40) {
  std::string out;
  std::vector<std::uint8_t> px = detail::solid(w, h, r, g, b);
  stbi_write_png_to_func(detail::append_bytes, &out, w, h, 4, px.data(), w * 4);
  return out;
}
// A real 4x4 PNG whose header claims w x h pixels (readers look at the size before decoding).
inline std::string png_claiming(std::uint32_t w, std::uint32_t h) {
  std::string png = png_picture(4, 4);
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<char>(w >> (24 - 8 * i));
    png[20 + i] = static_cast<char>(h >> (24 - 8 * i));
  }
  return png;
}
inline std::string jpeg_picture(int w, int h) {
  std::string out;
  std::vector<std::uint8_t> px = detail::solid(w, h, 30, 160, 60);
  stbi_write_jpg_to_func(detail::append_bytes, &out, w, h, 4, px.data(), 90);
  return out;
}

}  // namespace furrow::testing
