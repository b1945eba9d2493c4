/*
 * Tells PNG from JPEG by the first bytes, has the matching decoder turn them into RGBA rows, and
 * scales finished pictures down. decode_picture chooses the decoder, and the decoders call back
 * into this code: start_decoding checks the declared size and counts the picture, while
 * picture_too_large and damaged_picture word the refusals. Scaling is a separate step on a decoded
 * picture: shrink_to_fit takes its target from size_to_fit and works out the coverage of each axis
 * once. The only state kept between calls is a count per thread.
 */
#include "platform/picture/Picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/picture/PictureDecoders.h"

namespace furrow {

namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool is_png(const std::uint8_t* bytes, std::size_t size) {
  return size >= sizeof kPngSignature && std::memcmp(bytes, kPngSignature, sizeof kPngSignature) == 0;
}

enum class Format { None, Png, Jpeg };

Format format_of(const std::uint8_t* bytes, std::size_t size) {
  if (is_png(bytes, size)) return Format::Png;
  if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return Format::Jpeg;
  return Format::None;
}

std::uint32_t big_endian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Counts decodes begun: a picture that later proves damaged is included, one refused for its
// declared size is not.
thread_local std::size_t decoded_here = 0;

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

// Lays the new pixels over the old ones as equal stretches. From 5 to 2 the ratio is 2.5: new
// pixel 0 covers 0 to 2.5 and takes 0.4, 0.4 and 0.2 of old pixels 0, 1 and 2; new pixel 1 takes
// 0.2, 0.4 and 0.4 of old pixels 2, 3 and 4.
Coverage coverage(int old_size, int new_size) {
  Coverage c;
  const double ratio = static_cast<double>(old_size) / new_size;
  for (int i = 0; i < new_size; ++i) {
    c.start.push_back(c.shares.size());
    const double lo = i * ratio, hi = std::min<double>((i + 1) * ratio, old_size);
    for (int j = static_cast<int>(lo); j < old_size && j < hi; ++j) {
      const double part = std::min<double>(j + 1, hi) - std::max<double>(j, lo);
      // Rounding in i * ratio can make a stretch touch a neighbour by a sliver; such a share is
      // dropped.
      if (part > 1e-9) c.shares.push_back({j, static_cast<float>(part / ratio)});
    }
  }
  // One closing entry, so that start[i + 1] also exists for the last new pixel.
  c.start.push_back(c.shares.size());
  return c;
}

}  // namespace

std::pair<int, int> size_to_fit(int width, int height, int max_side) {
  if (max_side < 1 || (width <= max_side && height <= max_side)) return {width, height};
  const double scale = static_cast<double>(max_side) / std::max(width, height);
  // A thin side may round to nothing: 1000x1 fitted to 100 gives 100x0.1, and the clamp makes that
  // 100x1. The early return above guarantees max_side is at least 1, which std::clamp needs for
  // its bounds to be in order.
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
  // No old row has this number, so the first call always fills `row`.
  int row_of = -1;
  auto average_across = [&](int y) {
    if (y == row_of) return;
    row_of = y;
    const std::uint8_t* old = px + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4;
    for (int x = 0; x < nw; ++x) {
      float r = 0, g = 0, b = 0, a = 0;
      for (std::size_t k = across.start[x]; k < across.start[x + 1]; ++k) {
        const std::uint8_t* p = old + static_cast<std::size_t>(across.shares[k].from) * 4;
        // Colours are summed multiplied by alpha and divided by the summed alpha only at the end,
        // once both directions are averaged.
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
      // Half opaque red and half fully transparent green sum to red 32512.5, green 0 and alpha
      // 127.5: dividing gives red 255, green 0, and alpha rounds to 128. Where alpha is 0 there is
      // nothing to divide by, so the colour is set to black.
      for (int c = 0; c < 3; ++c) out[x * 4 + static_cast<std::size_t>(c)] = a > 0 ? to_byte(s[c] / a) : 0;
      out[x * 4 + 3] = to_byte(a);
    }
  }
  return shrunk;
}

const char* picture_format(const std::uint8_t* bytes, std::size_t size) {
  switch (format_of(bytes, size)) {
    case Format::Png: return "PNG";
    case Format::Jpeg: return "JPEG";
    case Format::None: break;
  }
  return nullptr;
}

std::string picture_too_large(std::uint64_t width, std::uint64_t height) {
  return "picture of " + std::to_string(width) + "x" + std::to_string(height) + " pixels is larger than allowed";
}

// Takes `what` by value because it is edited in place. A character of several UTF-8 bytes becomes
// as many question marks.
std::string damaged_picture(const char* format, std::size_t at, std::string what) {
  for (char& c : what)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
  return std::string("damaged picture (") + format + " at byte " + std::to_string(at) + ": " + what + ")";
}

// Read before a decoder is asked, so that every picture too large for us is
// reported as such, even one whose size a decoder would call impossible.
std::pair<std::uint32_t, std::uint32_t> declared_picture_size(const std::uint8_t* bytes, std::size_t size) {
  const Format format = format_of(bytes, size);
  if (format == Format::None) return {0, 0};
  if (format == Format::Png) {
    // The signature takes 8 bytes and the chunk length 4, so the chunk's name is at 12, the width
    // at 16 and the height at 20: 24 bytes must be there.
    if (size >= 24 && std::memcmp(bytes + 12, "IHDR", 4) == 0)
      return {big_endian32(bytes + 16), big_endian32(bytes + 20)};
    return {0, 0};
  }
  // The JPEG's segments up to its frame header (a start-of-frame marker other
  // than the tables that share their numbers).
  for (std::size_t i = 2; i + 9 < size;) {
    if (bytes[i] != 0xFF) {
      ++i;
      continue;
    }
    while (i < size && bytes[i] == 0xFF) ++i;
    // Here i is at the marker's code; the reads below go at most seven bytes beyond it, so this
    // one check covers them all.
    if (i + 8 >= size) break;
    const unsigned m = bytes[i++];
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) continue;  // no length
    if (m == 0xDA || m == 0xD9) break;                    // coded data: no frame header before it
    // Two length bytes and one of precision come first, then the height before the width: 01 E0 02
    // 80 is 480 high and 640 wide, returned as {640, 480}.
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC)
      return {std::uint32_t{bytes[i + 5]} << 8 | bytes[i + 6], std::uint32_t{bytes[i + 3]} << 8 | bytes[i + 4]};
    // The length counts its own two bytes but not the marker, so this lands just after the
    // segment. Even a length of 0 leaves i past the marker, so the loop still advances.
    i += std::size_t{bytes[i]} << 8 | bytes[i + 1];
  }
  return {0, 0};
}

std::size_t pictures_decoded_on_this_thread() { return decoded_here; }

bool start_decoding(const std::uint8_t* bytes, std::size_t size, std::size_t max_pixels, std::uint32_t max_side,
                    std::string& why) {
  // A header that can't be read gives 0x0, which passes and is counted; judging the data is then
  // left to the decoder.
  const auto [w, h] = declared_picture_size(bytes, size);
  // Multiplied in 64 bits: 65536x65536 would wrap to 0 in 32 bits and pass.
  if (std::uint64_t{w} * h > max_pixels || w > max_side || h > max_side) {
    why = picture_too_large(w, h);
    if (w > max_side || h > max_side) why += " (at most " + std::to_string(max_side) + " on a side)";
    return false;
  }
  ++decoded_here;
  return true;
}

std::shared_ptr<const Picture> decode_picture(const std::uint8_t* bytes, std::size_t size, std::string& why,
                                              std::size_t max_pixels) {
  if (!bytes || size == 0) {
    why = "empty picture";
    return nullptr;
  }
  const Format format = format_of(bytes, size);
  if (format == Format::None) {
    why = "not a PNG or JPEG picture (it starts with";
    // Shows up to four bytes, fewer when the input is shorter; each is split into its high and low
    // half, so 0x4D reads "4D".
    for (std::size_t i = 0; i < std::min<std::size_t>(size, 4); ++i) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      why += {' ', kHex[bytes[i] >> 4], kHex[bytes[i] & 15]};
    }
    why += ")";
    return nullptr;
  }
  auto p = std::make_shared<Picture>();
  const bool decoded = format == Format::Png ? decode_png(bytes, size, *p, why, max_pixels)
                                             : decode_jpeg(bytes, size, *p, why, max_pixels);
  // The decoder has set `why` by now, and the unfinished picture is released here.
  if (!decoded) return nullptr;
  return p;
}

}  // namespace furrow
