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
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <climits>

namespace furrow {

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
  int w = 0, h = 0, comp = 0;
  // Read the header first so that a huge picture is refused before it is decoded.
  if (!stbi_info_from_memory(bytes, static_cast<int>(size), &w, &h, &comp)) {
    why = std::string("not a PNG or JPEG picture (") + stbi_failure_reason() + ")";
    return nullptr;
  }
  if (w <= 0 || h <= 0 || static_cast<std::size_t>(w) * static_cast<std::size_t>(h) > max_pixels) {
    why = "picture of " + std::to_string(w) + "x" + std::to_string(h) + " pixels is larger than allowed";
    return nullptr;
  }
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
