// Small pictures encoded in memory for tests (PNG and JPEG).
#pragma once

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <array>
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

// RGBA rows as a PNG.
inline std::string png_of(int w, int h, const std::vector<std::uint8_t>& rgba) {
  std::string out;
  stbi_write_png_to_func(detail::append_bytes, &out, w, h, 4, rgba.data(), w * 4);
  return out;
}

// A picture with fine detail: its left half a checkerboard of one-pixel red and
// blue squares, its right half green. Scaled down well, the left half turns purple.
inline std::vector<std::uint8_t> checker_and_green(int w, int h) {
  std::vector<std::uint8_t> px;
  px.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (x >= w / 2) px.insert(px.end(), {20, 200, 60, 255});
      else if ((x + y) % 2) px.insert(px.end(), {255, 0, 0, 255});
      else px.insert(px.end(), {0, 0, 255, 255});
    }
  return px;
}

// The mean red, green, blue and alpha of the pixels in columns [x0, x1) of RGBA rows w wide.
inline std::array<double, 4> mean_colour(const std::vector<std::uint8_t>& rgba, int w, int x0, int x1) {
  std::array<double, 4> sum{};
  std::size_t n = 0;
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const int x = static_cast<int>((i / 4) % static_cast<std::size_t>(w));
    if (x < x0 || x >= x1) continue;
    for (std::size_t c = 0; c < 4; ++c) sum[c] += rgba[i + c];
    ++n;
  }
  for (double& v : sum) v /= n ? static_cast<double>(n) : 1.0;
  return sum;
}

// A picture of one colour, w by h pixels.
inline std::string png_picture(int w, int h, std::uint8_t r = 200, std::uint8_t g = 40, std::uint8_t b = 40) {
  return png_of(w, h, detail::solid(w, h, r, g, b));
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
// RGBA rows as a JPEG (quality 90).
inline std::string jpeg_of(int w, int h, const std::vector<std::uint8_t>& rgba) {
  std::string out;
  stbi_write_jpg_to_func(detail::append_bytes, &out, w, h, 4, rgba.data(), 90);
  return out;
}
inline std::string jpeg_picture(int w, int h) { return jpeg_of(w, h, detail::solid(w, h, 30, 160, 60)); }
// A real 16x16 JPEG whose frame header claims w x h pixels.
inline std::string jpeg_claiming(std::uint16_t w, std::uint16_t h) {
  std::string jpg = jpeg_picture(16, 16);
  const std::size_t sof = jpg.find("\xff\xc0");
  jpg[sof + 5] = static_cast<char>(h >> 8), jpg[sof + 6] = static_cast<char>(h);
  jpg[sof + 7] = static_cast<char>(w >> 8), jpg[sof + 8] = static_cast<char>(w);
  return jpg;
}

// A picture of two colours side by side, orange on the left, dark blue on the right
// (a JPEG of it keeps an edge to get right).
inline std::vector<std::uint8_t> two_halves(int w, int h) {
  std::vector<std::uint8_t> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (x < w / 2) px.insert(px.end(), {230, 120, 20, 255});
      else px.insert(px.end(), {20, 40, 110, 255});
    }
  return px;
}

}  // namespace furrow::testing
