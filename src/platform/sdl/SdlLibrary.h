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
  decltype(&::SDL_GameControllerOpen) game_controller_open = nullptr;
  decltype(&::SDL_GameControllerClose) game_controller_close = nullptr;
  decltype(&::SDL_GameControllerName) game_controller_name = nullptr;
  decltype(&::SDL_GameControllerGetJoystick) game_controller_get_joystick = nullptr;
  decltype(&::SDL_JoystickInstanceID) joystick_instance_id = nullptr;
  // Used by the tests: a virtual controller, and events sent into the window's queue.
  decltype(&::SDL_JoystickAttachVirtual) joystick_attach_virtual = nullptr;
  decltype(&::SDL_JoystickDetachVirtual) joystick_detach_virtual = nullptr;
  decltype(&::SDL_JoystickOpen) joystick_open = nullptr;
  decltype(&::SDL_JoystickClose) joystick_close = nullptr;
  decltype(&::SDL_JoystickSetVirtualAxis) joystick_set_virtual_axis = nullptr;
  decltype(&::SDL_PushEvent) push_event = nullptr;
};

// The library, loaded on the first call; nullptr with why when it can't be
// (the answer, and why, stay the same for the rest of the run).
const SdlLibrary* sdl_library(std::string& why);

}  // namespace furrow
