// Small OpenGL helpers: shader programs and buffer offsets.
#pragma once

#include <cstdint>
#include <string>

namespace furrow {

// Compiles and links; 0 with the compiler's words in `why` on failure.
unsigned build_program(const char* vertex_src, const char* fragment_src, std::string& why);
inline const void* gl_offset(std::uintptr_t bytes) { return reinterpret_cast<const void*>(bytes); }

}  // namespace furrow
