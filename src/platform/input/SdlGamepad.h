// Game controllers through SDL2's game-controller interface: opens each one as SDL
// reports it (also those plugged in before the game started) and hands its sticks,
// triggers and buttons to the Gamepad. The window's event loop passes every event
// through handle().
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/input/Gamepad.h"

namespace furrow {

struct SdlLibrary;

// One controller event into the pad; false for any other event. Needs no library,
// so a recorded stream of events can be played into a pad.
bool feed_gamepad(const SDL_Event& e, Gamepad& pad);

class SdlGamepads {
 public:
  // Starts SDL's game-controller subsystem; without it (logged) controllers are not heard.
  explicit SdlGamepads(const SdlLibrary& sdl);
  ~SdlGamepads();
  SdlGamepads(const SdlGamepads&) = delete;
  SdlGamepads& operator=(const SdlGamepads&) = delete;

  // Opens and closes controllers as they come and go, and feeds the pad; false for other events.
  bool handle(const SDL_Event& e, Gamepad& pad);
  std::size_t open_count() const { return open_.size(); }

 private:
  const SdlLibrary& sdl_;
  bool started_ = false;
  std::vector<SDL_GameController*> open_;
};

}  // namespace furrow
