// Texture pictures: PNG files decoded by libspng, which windowed runs open the
// first time they decode one (headless runs never read a texture).
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/Picture.h"

namespace furrow {

// Decodes PNG bytes to 8-bit RGBA; false with why (libspng's reason, or the
// library missing) for anything else, or a picture wider or taller than max_side.
bool decode_png_texture(const std::uint8_t* bytes, std::size_t size, Picture& out, std::string& why,
                        std::uint32_t max_side = 4096);

}  // namespace furrow
