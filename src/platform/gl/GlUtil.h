// Small OpenGL helpers: shader programs, buffer offsets, and textures of the content folder.
#pragma once

#include <cstdint>
#include <string>

#include "platform/picture/Picture.h"

namespace furrow {

// Compiles and links; 0 with the compiler's words in `why` on failure.
unsigned build_program(const char* vertex_src, const char* fragment_src, std::string& why);
// A 2D texture of RGBA rows (the first row at t = 0) with its mipmaps, filtered linearly within
// the nearest mipmap level (most of the look of full filtering for a part of its cost), repeating
// or clamped at its edges.
unsigned make_mipmapped_texture(int width, int height, const std::uint8_t* rgba, bool repeat);
// Reads and decodes a PNG of the content folder by its name ("textures/grass.png"), at most
// 4096 pixels on a side; false with why for a name outside the content folder, a file that
// can't be read, or a damaged or too large picture.
bool read_content_png(const std::string& name, Picture& out, std::string& why);
// OpenGL takes a buffer offset as a pointer.
inline const void* gl_offset(std::uintptr_t bytes) {
  return reinterpret_cast<const void*>(bytes);  // NOLINT(performance-no-int-to-ptr)
}

}  // namespace furrow
