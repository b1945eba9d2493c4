// Fuzz target: a downloaded promotion picture decoded as a download decodes it
// (PNG or JPEG, within the network limits' pixel cap).
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/net/Http.h"
#include "platform/picture/Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace furrow;
  const std::size_t cap = NetLimits{}.max_picture_pixels;
  std::string why;
  std::shared_ptr<const Picture> p = decode_picture(data, size, why, cap);
  if (!p) {
    fuzz::expect(!why.empty(), "a refused picture gave no reason");
    return 0;
  }
  fuzz::expect(p->width > 0 && p->height > 0, "a decoded picture without pixels");
  const auto pixels = static_cast<std::size_t>(p->width) * static_cast<std::size_t>(p->height);
  fuzz::expect(pixels <= cap, "a picture above the pixel cap was decoded");
  fuzz::expect(p->rgba.size() == pixels * 4, "a decoded picture's pixels do not match its size");
  return 0;
}
