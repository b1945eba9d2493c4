// Small OpenGL helpers: shader programs and buffer offsets.
#pragma once

#include <cstdint>
#include <string>

namespace furrow {

// Compiles and links; 0 with the compiler's words in `why` on failure.
unsigned build_program(const char* vertex_src, const char* fragment_src, std::string& why);
// A 2D texture of RGBA rows (the first row at t = 0) with its mipmaps, filtered linearly within
// the nearest mipmap level (most of the look of full filtering for a part of its cost), repeating
// or clamped at its edges.
unsigned make_mipmapped_texture(int width, int height, const std::uint8_t* rgba, bool repeat);
inline const void* gl_offset(std::uintptr_t bytes) { return reinterpret_cast<const void*>(bytes); }

}  // namespace furrow
