#include "platform/ui/Picture.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
// Once a damaged JPEG's coded data runs into a marker, the decoder's bit reader
// shifts a zero byte by 32 (its bit count has gone below zero); the result is
// zero either way and the decode then fails or gives wrong pixels, nothing
// worse. The check for that one shift is off in the decoder, on for the rest.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((no_sanitize("shift-exponent"))), apply_to = function)
#endif
#include <stb/stb_image.h>
#if defined(__clang__)
#pragma clang attribute pop
#endif
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace furrow {

namespace {

// Walks a JPEG's segments as the decoder does and returns why it is refused,
// or nothing. The decoder mishandles two kinds of Huffman tables: one that
// declares more than 256 codes (it writes the code lengths past its table
// before it checks them), and one that a scan uses but the file never defined
// (it decodes with whatever its memory held). Bytes between segments are
// skipped as the decoder skips them; coded data runs to the next marker.
std::string jpeg_table_problem(const std::uint8_t* bytes, std::size_t size) {
  auto at = [&](std::size_t i) -> unsigned { return i < size ? bytes[i] : 0u; };  // the decoder reads 0 past the end
  bool defined[2][4] = {};                                                        // [DC, AC][table]
  bool progressive = false;
  std::size_t i = 0;
  while (i < size) {
    if (bytes[i] != 0xFF) {
      ++i;
      continue;
    }
    while (i < size && bytes[i] == 0xFF) ++i;
    if (i >= size) break;
    const std::size_t marker_at = i - 1;
    const unsigned m = bytes[i++];
    if (m == 0xD9) break;                                                           // the end of the picture
    if (m == 0x00 || m == 0x01 || m == 0xD8 || (m >= 0xD0 && m <= 0xD7)) continue;  // no length
    const std::size_t length = at(i) << 8 | at(i + 1);
    if (m == 0xC2) progressive = true;
    if (m == 0xC4) {
      long left = static_cast<long>(length) - 2;
      for (std::size_t p = i + 2; left > 0 && p < size;) {
        const unsigned q = at(p);
        if ((q >> 4) > 1 || (q & 15) > 3) break;  // refused by the decoder itself
        unsigned codes = 0;
        for (std::size_t k = 0; k < 16; ++k) codes += at(p + 1 + k);
        if (codes > 256)
          return "a JPEG Huffman table at byte " + std::to_string(p) + " declares " + std::to_string(codes) +
                 " codes, at most 256 are allowed";
        defined[q >> 4][q & 15] = true;
        left -= 17 + static_cast<long>(codes);
        p += 17 + codes;
      }
    }
    if (m == 0xDA) {
      const unsigned components = at(i + 2);
      const unsigned first_coefficient = at(i + 3 + 2 * components);
      const unsigned refining = at(i + 5 + 2 * components) >> 4;
      for (unsigned c = 0; c < components; ++c) {
        const unsigned dc = at(i + 4 + 2 * c) >> 4, ac = at(i + 4 + 2 * c) & 15;
        if (dc > 3 || ac > 3) break;  // refused by the decoder itself
        // A progressive scan reads the DC tables (first pass) or the AC tables only.
        const bool uses_dc = !progressive || (first_coefficient == 0 && refining == 0);
        const bool uses_ac = !progressive || first_coefficient != 0;
        const char* missing = uses_dc && !defined[0][dc] ? "DC" : uses_ac && !defined[1][ac] ? "AC" : nullptr;
        if (missing)
          return "the JPEG scan at byte " + std::to_string(marker_at) + " uses " + missing + " Huffman table " +
                 std::to_string(missing[0] == 'D' ? dc : ac) + ", which the file has not defined before it";
      }
    }
    i += length;
    if (m == 0xDA) {  // coded data: a 0xFF byte is a marker unless a zero, a restart or another 0xFF follows
      while (i + 1 < size && !(bytes[i] == 0xFF && bytes[i + 1] != 0x00 && bytes[i + 1] != 0xFF &&
                               (bytes[i + 1] < 0xD0 || bytes[i + 1] > 0xD7)))
        ++i;
    }
  }
  return {};
}

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool is_png(const std::uint8_t* bytes, std::size_t size) {
  return size >= sizeof kPngSignature && std::memcmp(bytes, kPngSignature, sizeof kPngSignature) == 0;
}

std::uint32_t big_endian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Walks the chunks of a PNG as the decoder does, up to the end chunk. A chunk
// longer than what is left of the file makes the picture damaged (the decoder
// would first grow its buffer to the claimed size, up to gigabytes); `why` says
// which and where. Empty image-data chunks are dropped into `out` (they hold
// nothing; the decoder copies from them into a buffer it has not made yet);
// `out` stays empty when there are none.
bool walk_png_chunks(const std::uint8_t* bytes, std::size_t size, std::vector<std::uint8_t>& out, std::string& why) {
  std::size_t copied = 0;
  for (std::size_t p = sizeof kPngSignature; p + 8 <= size;) {
    const std::uint32_t length = big_endian32(bytes + p);
    const std::uint8_t* type = bytes + p + 4;
    if (std::memcmp(type, "IEND", 4) == 0) break;
    if (length > size - p - 8) {
      why = "damaged picture (PNG chunk '" + std::string(reinterpret_cast<const char*>(type), 4) + "' at byte " +
            std::to_string(p) + " claims " + std::to_string(length) + " bytes, the file has " +
            std::to_string(size - p - 8) + " left)";
      for (char& c : why)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
      return false;
    }
    if (length == 0 && p + 12 <= size && std::memcmp(type, "IDAT", 4) == 0) {
      out.insert(out.end(), bytes + copied, bytes + p);
      copied = p + 12;
    }
    p += 12 + static_cast<std::size_t>(length);
  }
  if (copied) out.insert(out.end(), bytes + copied, bytes + size);
  return true;
}

thread_local std::size_t decoded_here = 0;

std::string too_large(std::uint64_t w, std::uint64_t h) {
  return "picture of " + std::to_string(w) + "x" + std::to_string(h) + " pixels is larger than allowed";
}

// What each new pixel along one side is made of: the old pixels it covers and
// the share of it each one makes up (the shares of a new pixel add up to one).
struct Coverage {
  struct Share {
    int from;
    float weight;
  };
  std::vector<Share> shares;
  std::vector<std::size_t> start;  // new pixel i is shares[start[i], start[i + 1])
};

Coverage coverage(int old_size, int new_size) {
  Coverage c;
  const double ratio = static_cast<double>(old_size) / new_size;
  for (int i = 0; i < new_size; ++i) {
    c.start.push_back(c.shares.size());
    const double lo = i * ratio, hi = std::min<double>((i + 1) * ratio, old_size);
    for (int j = static_cast<int>(lo); j < old_size && j < hi; ++j) {
      const double part = std::min<double>(j + 1, hi) - std::max<double>(j, lo);
      if (part > 1e-9) c.shares.push_back({j, static_cast<float>(part / ratio)});
    }
  }
  c.start.push_back(c.shares.size());
  return c;
}

}  // namespace

std::pair<int, int> size_to_fit(int width, int height, int max_side) {
  if (max_side < 1 || (width <= max_side && height <= max_side)) return {width, height};
  const double scale = static_cast<double>(max_side) / std::max(width, height);
  auto side = [&](int s) { return std::clamp(static_cast<int>(std::lround(s * scale)), 1, max_side); };
  return {side(width), side(height)};
}

std::shared_ptr<const Picture> shrink_to_fit(std::shared_ptr<const Picture> picture, int max_side) {
  if (!picture) return picture;
  const int w = picture->width, h = picture->height;
  const std::pair<int, int> fitted = size_to_fit(w, h, max_side);
  const int nw = fitted.first, nh = fitted.second;  // plain names: the lambdas below use them
  if (nw == w && nh == h) return picture;
  const Coverage across = coverage(w, nw), down = coverage(h, nh);
  const std::uint8_t* px = picture->rgba.data();
  // One old row averaged across into new columns (colour times alpha, and alpha),
  // kept while the next new row starts on the same old row.
  std::vector<float> row(static_cast<std::size_t>(nw) * 4), sum(row.size());
  int row_of = -1;
  auto average_across = [&](int y) {
    if (y == row_of) return;
    row_of = y;
    const std::uint8_t* old = px + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4;
    for (int x = 0; x < nw; ++x) {
      float r = 0, g = 0, b = 0, a = 0;
      for (std::size_t k = across.start[x]; k < across.start[x + 1]; ++k) {
        const std::uint8_t* p = old + static_cast<std::size_t>(across.shares[k].from) * 4;
        const float wa = across.shares[k].weight * p[3];
        r += wa * p[0];
        g += wa * p[1];
        b += wa * p[2];
        a += wa;
      }
      float* out = &row[static_cast<std::size_t>(x) * 4];
      out[0] = r;
      out[1] = g;
      out[2] = b;
      out[3] = a;
    }
  };
  auto to_byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
  auto shrunk = std::make_shared<Picture>();
  shrunk->width = nw;
  shrunk->height = nh;
  shrunk->rgba.resize(static_cast<std::size_t>(nw) * static_cast<std::size_t>(nh) * 4);
  for (int y = 0; y < nh; ++y) {
    std::fill(sum.begin(), sum.end(), 0.0f);
    for (std::size_t k = down.start[y]; k < down.start[y + 1]; ++k) {
      average_across(down.shares[k].from);
      const float weight = down.shares[k].weight;
      for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += weight * row[i];
    }
    std::uint8_t* out = shrunk->rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(nw) * 4;
    for (std::size_t x = 0; x < static_cast<std::size_t>(nw); ++x) {
      const float* s = &sum[x * 4];
      const float a = s[3];  // 0..255
      for (int c = 0; c < 3; ++c) out[x * 4 + static_cast<std::size_t>(c)] = a > 0 ? to_byte(s[c] / a) : 0;
      out[x * 4 + 3] = to_byte(a);
    }
  }
  return shrunk;
}

// Read before the decoder is asked: it refuses some huge sizes as corrupt, and a
// picture too large for us is to be reported as such.
std::pair<std::uint32_t, std::uint32_t> declared_picture_size(const std::uint8_t* bytes, std::size_t size) {
  if (is_png(bytes, size)) {
    if (size >= 24 && std::memcmp(bytes + 12, "IHDR", 4) == 0)
      return {big_endian32(bytes + 16), big_endian32(bytes + 20)};
    return {0, 0};
  }
  for (std::size_t i = 0; i + 9 < size;) {
    if (bytes[i] != 0xFF) {
      ++i;
      continue;
    }
    while (i < size && bytes[i] == 0xFF) ++i;
    if (i + 8 >= size) break;
    const unsigned m = bytes[i++];
    if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) continue;  // no length
    if (m == 0xDA || m == 0xD9) break;                                 // coded data: no frame header before it
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC)
      return {std::uint32_t{bytes[i + 5]} << 8 | bytes[i + 6], std::uint32_t{bytes[i + 3]} << 8 | bytes[i + 4]};
    i += std::size_t{bytes[i]} << 8 | bytes[i + 1];
  }
  return {0, 0};
}

std::size_t pictures_decoded_on_this_thread() { return decoded_here; }

std::shared_ptr<const Picture> decode_picture(const std::uint8_t* bytes, std::size_t size, std::string& why,
                                              std::size_t max_pixels) {
  if (!bytes || size == 0) {
    why = "empty picture";
    return nullptr;
  }
  if (size > static_cast<std::size_t>(INT_MAX)) {
    why = "picture too large";
    return nullptr;
  }
  // The decoder takes anything that is not a PNG for a JPEG (it even skips 0xFF bytes before the start).
  std::vector<std::uint8_t> cleaned;
  if (is_png(bytes, size)) {
    if (!walk_png_chunks(bytes, size, cleaned, why)) return nullptr;
    if (!cleaned.empty()) {
      bytes = cleaned.data();
      size = cleaned.size();
    }
  } else if (std::string bad = jpeg_table_problem(bytes, size); !bad.empty()) {
    why = "damaged picture (" + bad + ")";
    return nullptr;
  }
  // Read the header first so that a huge picture is refused before it is decoded.
  if (auto [dw, dh] = declared_picture_size(bytes, size); std::uint64_t{dw} * dh > max_pixels) {
    why = too_large(dw, dh);
    return nullptr;
  }
  int w = 0, h = 0, comp = 0;
  if (!stbi_info_from_memory(bytes, static_cast<int>(size), &w, &h, &comp)) {
    why = std::string("not a PNG or JPEG picture (") + stbi_failure_reason() + ")";
    return nullptr;
  }
  if (w <= 0 || h <= 0 || static_cast<std::size_t>(w) * static_cast<std::size_t>(h) > max_pixels) {
    why = too_large(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h));
    return nullptr;
  }
  ++decoded_here;
  unsigned char* data = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &comp, 4);
  if (!data) {
    why = std::string("damaged picture (") + stbi_failure_reason() + ")";
    return nullptr;
  }
  auto p = std::make_shared<Picture>();
  p->width = w;
  p->height = h;
  p->rgba.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  stbi_image_free(data);
  return p;
}

}  // namespace furrow
