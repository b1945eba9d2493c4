/*
 * Translates SDL game controller events into Gamepad calls and keeps track of the controllers that
 * are open. handle() deals with plugging and unplugging itself and passes everything else to
 * feed_gamepad(), which can also be used alone. Both return true for the event types they deal
 * with, so the caller can tell which events are left for others.
 */
#include "platform/input/SdlGamepad.h"

#include <algorithm>
#include <string>

#include "platform/core/Log.h"
#include "platform/sdl/SdlLibrary.h"

namespace furrow {

namespace {

// Axes without a PadAxis, such as the right stick's, return false and leave out untouched.
bool pad_axis(Uint8 axis, PadAxis& out) {
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: out = PadAxis::LeftX; return true;
    case SDL_CONTROLLER_AXIS_LEFTY: out = PadAxis::LeftY; return true;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: out = PadAxis::LeftTrigger; return true;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: out = PadAxis::RightTrigger; return true;
    default: return false;
  }
}

bool pad_button(Uint8 button, PadButton& out) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: out = PadButton::A; return true;
    case SDL_CONTROLLER_BUTTON_B: out = PadButton::B; return true;
    case SDL_CONTROLLER_BUTTON_X: out = PadButton::X; return true;
    case SDL_CONTROLLER_BUTTON_Y: out = PadButton::Y; return true;
    case SDL_CONTROLLER_BUTTON_BACK: out = PadButton::Back; return true;
    case SDL_CONTROLLER_BUTTON_START: out = PadButton::Start; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: out = PadButton::DpadUp; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = PadButton::DpadDown; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = PadButton::DpadLeft; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = PadButton::DpadRight; return true;
    default: return false;
  }
}

}  // namespace

bool feed_gamepad(const SDL_Event& e, Gamepad& pad) {
  if (e.type == SDL_CONTROLLERAXISMOTION) {
    PadAxis a{};
    // SDL's axis values run from -32768 to 32767, so the lowest comes out just below -1;
    // Gamepad::set_axis() clamps it.
    if (pad_axis(e.caxis.axis, a)) pad.set_axis(a, static_cast<float>(e.caxis.value) / 32767.0f);
    return true;
  }
  if (e.type == SDL_CONTROLLERBUTTONDOWN || e.type == SDL_CONTROLLERBUTTONUP) {
    PadButton b{};
    if (pad_button(e.cbutton.button, b)) pad.set_button(b, e.type == SDL_CONTROLLERBUTTONDOWN);
    // Buttons with no PadButton are consumed too, without effect.
    return true;
  }
  return false;
}

SdlGamepads::SdlGamepads(const SdlLibrary& sdl) : sdl_(sdl) {
  // SDL returns 0 on success. The result is kept so that the destructor quits only a subsystem
  // that was started.
  started_ = sdl_.init_sub_system(SDL_INIT_GAMECONTROLLER) == 0;
  if (!started_) log_error("INPUT", std::string("no game controllers: ") + sdl_.get_error());
}

SdlGamepads::~SdlGamepads() {
  // Controllers must be closed before their subsystem quits.
  for (SDL_GameController* c : open_) sdl_.game_controller_close(c);
  if (started_) sdl_.quit_sub_system(SDL_INIT_GAMECONTROLLER);
}

bool SdlGamepads::handle(const SDL_Event& e, Gamepad& pad) {
  if (e.type == SDL_CONTROLLERDEVICEADDED) {
    // In an added event, which is a device index, the form that opening expects; in a removed
    // event it is an instance id.
    if (SDL_GameController* c = sdl_.game_controller_open(e.cdevice.which)) {
      open_.push_back(c);
      const char* name = sdl_.game_controller_name(c);
      log_line(std::string("game controller '") + (name ? name : "?") + "' connected");
    } else {
      log_error("INPUT", std::string("can't open game controller: ") + sdl_.get_error());
    }
    return true;
  }
  if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
    std::erase_if(open_, [&](SDL_GameController* c) {
      // The instance id stays with a controller while it is connected, whereas device indices can
      // shift, so it identifies the one to close.
      if (sdl_.joystick_instance_id(sdl_.game_controller_get_joystick(c)) != e.cdevice.which) return false;
      sdl_.game_controller_close(c);
      return true;
    });
    // A controller pulled out mid-turn lets go of everything.
    for (int a = 0; a < static_cast<int>(PadAxis::Count); ++a) pad.set_axis(static_cast<PadAxis>(a), 0);
    // Going through set_button() matters for B: if it was held, Escape is released as well.
    // Buttons already up are ignored, and releasing the others presses nothing.
    for (int b = 0; b < static_cast<int>(PadButton::Count); ++b) pad.set_button(static_cast<PadButton>(b), false);
    return true;
  }
  return feed_gamepad(e, pad);
}

}  // namespace furrow
