// Fuzz target: a downloaded promotion picture decoded as a download decodes it
// (PNG or JPEG, within the network limits' pixel cap). The decoders' libraries
// are not built for coverage, so what guides the fuzzer is our side of them; a
// PNG's chunk checksums are set right first, or nearly every mutated PNG would
// stop at its first checksum.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/net/Http.h"
#include "platform/picture/Picture.h"

namespace {

void put_big_endian32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// Rewrites the checksum of every whole chunk after the signature.
void fix_png_checksums(std::vector<std::uint8_t>& png) {
  for (std::size_t p = 8; p + 12 <= png.size();) {
    const std::uint32_t length =
        std::uint32_t{png[p]} << 24 | std::uint32_t{png[p + 1]} << 16 | std::uint32_t{png[p + 2]} << 8 | png[p + 3];
    if (length > png.size() - p - 12) return;
    const auto crc = static_cast<std::uint32_t>(crc32(0, png.data() + p + 4, static_cast<uInt>(length + 4)));
    put_big_endian32(png.data() + p + 8 + length, crc);
    p += 12 + std::size_t{length};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace furrow;
  const std::size_t cap = NetLimits{}.max_picture_pixels;
  std::vector<std::uint8_t> bytes(data, data + size);
  if (const char* format = picture_format(bytes.data(), bytes.size()); format && std::strcmp(format, "PNG") == 0)
    fix_png_checksums(bytes);
  std::string why;
  std::shared_ptr<const Picture> p = decode_picture(bytes.data(), bytes.size(), why, cap);
  // The same bytes again give the same answer: nothing depends on what an earlier picture left.
  std::string again_why;
  std::shared_ptr<const Picture> again = decode_picture(bytes.data(), bytes.size(), again_why, cap);
  fuzz::expect(!p == !again && why == again_why, "the same picture decoded twice gave two answers");
  if (!p) {
    fuzz::expect(!why.empty(), "a refused picture gave no reason");
    return 0;
  }
  fuzz::expect(p->width > 0 && p->height > 0, "a decoded picture without pixels");
  const auto pixels = static_cast<std::size_t>(p->width) * static_cast<std::size_t>(p->height);
  fuzz::expect(pixels <= cap, "a picture above the pixel cap was decoded");
  fuzz::expect(p->rgba.size() == pixels * 4, "a decoded picture's pixels do not match its size");
  fuzz::expect(p->rgba == again->rgba, "the same picture decoded twice gave two sets of pixels");
  return 0;
}
