// A game controller, as the game reads it: the left stick (or the d-pad) steers
// the vehicle and walks the figure on foot, the right trigger accelerates and the
// left one brakes, B is the back key (Escape) and any other button presses the
// user-interface Button bound to it by name (`Button::pad_button`, "start" on the
// pause buttons). The SDL front-end (SdlGamepad.h) feeds it; tests may too.
// Gamepad (world.service<Gamepad>()) keeps the state of every controller at once:
// the last one to move wins.
#pragma once

#include <array>
#include <cstddef>

#include "platform/core/World.h"

namespace furrow {

enum class PadAxis { LeftX, LeftY, LeftTrigger, RightTrigger, Count };
enum class PadButton { A, B, X, Y, Back, Start, DpadUp, DpadDown, DpadLeft, DpadRight, Count };

// "a", "b", "x", "y", "back", "start", "up", "down", "left", "right".
const char* pad_button_name(PadButton b);

class Gamepad {
 public:
  // The stick's dead zone: a stick resting off centre by less than this is centred.
  static constexpr float kDeadZone = 0.15f;

  // Installs itself as the world's service.
  void attach(World& world);
  void detach();

  // A stick's axis in -1..1 (right and down positive), a trigger's in 0..1.
  void set_axis(PadAxis axis, float value);
  void set_button(PadButton button, bool down);

  // -1 (left) .. 1 (right): the stick beyond its dead zone, else the d-pad.
  float steering() const;
  // -1 (back) .. 1 (ahead), the same way.
  float ahead() const;
  float throttle() const { return axis(PadAxis::RightTrigger); }
  float brake() const { return axis(PadAxis::LeftTrigger); }
  bool held(PadButton b) const { return buttons_[static_cast<std::size_t>(b)]; }

 private:
  float axis(PadAxis a) const { return axes_[static_cast<std::size_t>(a)]; }
  void walk();  // the on-foot joystick axes follow the stick
  std::array<float, static_cast<std::size_t>(PadAxis::Count)> axes_{};
  std::array<bool, static_cast<std::size_t>(PadButton::Count)> buttons_{};
  World* world_ = nullptr;
};

}  // namespace furrow
