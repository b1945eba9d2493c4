/*
 * Fills the table of SDL function pointers from the shared library at run time, so the program
 * doesn't link against SDL. sdl_library gives library_table the file name and a function that
 * binds each entry; callers then reach SDL through the returned table and must handle nullptr.
 */
#include "platform/sdl/SdlLibrary.h"

#include "platform/core/SharedLibrary.h"

namespace furrow {

const SdlLibrary* sdl_library(std::string& why) {
  // The name with the version suffix is the one an SDL2 runtime package installs on Linux; the
  // plain .so link usually comes with the development files.
  return library_table<SdlLibrary>(
      "libSDL2-2.0.so.0",
      [](const SharedLibrary& l, SdlLibrary& f, std::string& e) {
        // The && chain stops at the first function that can't be bound, and the whole table then
        // counts as failed. A new SDL function needs both a member in SdlLibrary and a line here,
        // or its pointer stays null. The compiler can't check that a name string belongs to its
        // member.
        return l.bind(f.init_sub_system, "SDL_InitSubSystem", e) && l.bind(f.quit_sub_system, "SDL_QuitSubSystem", e) &&
               l.bind(f.get_error, "SDL_GetError", e) && l.bind(f.create_window, "SDL_CreateWindow", e) &&
               l.bind(f.destroy_window, "SDL_DestroyWindow", e) && l.bind(f.get_window_size, "SDL_GetWindowSize", e) &&
               l.bind(f.poll_event, "SDL_PollEvent", e) && l.bind(f.gl_set_attribute, "SDL_GL_SetAttribute", e) &&
               l.bind(f.gl_create_context, "SDL_GL_CreateContext", e) &&
               l.bind(f.gl_delete_context, "SDL_GL_DeleteContext", e) &&
               l.bind(f.gl_set_swap_interval, "SDL_GL_SetSwapInterval", e) &&
               l.bind(f.gl_get_drawable_size, "SDL_GL_GetDrawableSize", e) &&
               l.bind(f.gl_swap_window, "SDL_GL_SwapWindow", e) &&
               l.bind(f.gl_get_proc_address, "SDL_GL_GetProcAddress", e) &&
               l.bind(f.open_audio_device, "SDL_OpenAudioDevice", e) &&
               l.bind(f.pause_audio_device, "SDL_PauseAudioDevice", e) &&
               l.bind(f.close_audio_device, "SDL_CloseAudioDevice", e) &&
               l.bind(f.game_controller_open, "SDL_GameControllerOpen", e) &&
               l.bind(f.game_controller_close, "SDL_GameControllerClose", e) &&
               l.bind(f.game_controller_name, "SDL_GameControllerName", e) &&
               l.bind(f.game_controller_get_joystick, "SDL_GameControllerGetJoystick", e) &&
               l.bind(f.joystick_instance_id, "SDL_JoystickInstanceID", e) &&
               l.bind(f.joystick_attach_virtual, "SDL_JoystickAttachVirtual", e) &&
               l.bind(f.joystick_detach_virtual, "SDL_JoystickDetachVirtual", e) &&
               l.bind(f.joystick_open, "SDL_JoystickOpen", e) && l.bind(f.joystick_close, "SDL_JoystickClose", e) &&
               l.bind(f.joystick_set_virtual_axis, "SDL_JoystickSetVirtualAxis", e) &&
               l.bind(f.push_event, "SDL_PushEvent", e);
      },
      why);
}

}  // namespace furrow
