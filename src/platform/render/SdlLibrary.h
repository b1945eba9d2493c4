// SDL2, loaded the first time a window or the sound card is opened. Only SDL's
// headers are used at build time (for its types and constants); its functions are
// reached through this table.
#pragma once

#include <SDL.h>

#include <string>

namespace furrow {

struct SdlLibrary {
  decltype(&::SDL_InitSubSystem) init_sub_system = nullptr;
  decltype(&::SDL_QuitSubSystem) quit_sub_system = nullptr;
  decltype(&::SDL_GetError) get_error = nullptr;
  decltype(&::SDL_CreateWindow) create_window = nullptr;
  decltype(&::SDL_DestroyWindow) destroy_window = nullptr;
  decltype(&::SDL_GetWindowSize) get_window_size = nullptr;
  decltype(&::SDL_PollEvent) poll_event = nullptr;
  decltype(&::SDL_GL_SetAttribute) gl_set_attribute = nullptr;
  decltype(&::SDL_GL_CreateContext) gl_create_context = nullptr;
  decltype(&::SDL_GL_DeleteContext) gl_delete_context = nullptr;
  decltype(&::SDL_GL_SetSwapInterval) gl_set_swap_interval = nullptr;
  decltype(&::SDL_GL_GetDrawableSize) gl_get_drawable_size = nullptr;
  decltype(&::SDL_GL_SwapWindow) gl_swap_window = nullptr;
  decltype(&::SDL_GL_GetProcAddress) gl_get_proc_address = nullptr;
  decltype(&::SDL_OpenAudioDevice) open_audio_device = nullptr;
  decltype(&::SDL_PauseAudioDevice) pause_audio_device = nullptr;
  decltype(&::SDL_CloseAudioDevice) close_audio_device = nullptr;
};

// The library, loaded on the first call; nullptr with why when it can't be
// (the answer, and why, stay the same for the rest of the run).
const SdlLibrary* sdl_library(std::string& why);

}  // namespace furrow
