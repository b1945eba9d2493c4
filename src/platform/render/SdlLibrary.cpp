/*
 * Finds each SDL2 function by name in the shared library at run time and gathers the addresses in
 * one table. A single symbol that can't be found makes the whole library count as unavailable, so
 * callers get either a complete table or none. The outcome lives in a function-local static shared
 * by all callers.
 */
#include "platform/render/SdlLibrary.h"

#include "platform/core/SharedLibrary.h"

namespace furrow {

namespace {

// Keeps the opened library beside the function pointers found in it, which are usable only while
// it stays loaded.
struct LoadedSdl {
  SharedLibrary library;
  SdlLibrary functions;
  std::string why;  // empty when loaded
};

LoadedSdl load_sdl() {
  LoadedSdl s;
  SdlLibrary& f = s.functions;
  SharedLibrary& l = s.library;
  std::string& why = s.why;
  // The chain stops at the first step that fails, so why still tells of that step and no later
  // lookup overwrites it.
  bool ok = l.open("libSDL2-2.0.so.0", why) && l.bind(f.init_sub_system, "SDL_InitSubSystem", why) &&
            l.bind(f.quit_sub_system, "SDL_QuitSubSystem", why) && l.bind(f.get_error, "SDL_GetError", why) &&
            l.bind(f.create_window, "SDL_CreateWindow", why) && l.bind(f.destroy_window, "SDL_DestroyWindow", why) &&
            l.bind(f.get_window_size, "SDL_GetWindowSize", why) && l.bind(f.poll_event, "SDL_PollEvent", why) &&
            l.bind(f.gl_set_attribute, "SDL_GL_SetAttribute", why) &&
            l.bind(f.gl_create_context, "SDL_GL_CreateContext", why) &&
            l.bind(f.gl_delete_context, "SDL_GL_DeleteContext", why) &&
            l.bind(f.gl_set_swap_interval, "SDL_GL_SetSwapInterval", why) &&
            l.bind(f.gl_get_drawable_size, "SDL_GL_GetDrawableSize", why) &&
            l.bind(f.gl_swap_window, "SDL_GL_SwapWindow", why) &&
            l.bind(f.gl_get_proc_address, "SDL_GL_GetProcAddress", why) &&
            l.bind(f.open_audio_device, "SDL_OpenAudioDevice", why) &&
            l.bind(f.pause_audio_device, "SDL_PauseAudioDevice", why) &&
            l.bind(f.close_audio_device, "SDL_CloseAudioDevice", why);
  if (ok) why.clear();
  return s;
}

}  // namespace

const SdlLibrary* sdl_library(std::string& why) {
  static const LoadedSdl sdl = load_sdl();  // thread-safe, once
  if (!sdl.why.empty()) {
    why = sdl.why;
    return nullptr;
  }
  return &sdl.functions;
}

}  // namespace furrow
