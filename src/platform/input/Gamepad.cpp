#include "platform/input/Gamepad.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/input/Input.h"
#include "platform/ui/Button.h"

namespace furrow {

namespace {

constexpr const char* kButtonNames[] = {"a", "b", "x", "y", "back", "start", "up", "down", "left", "right"};

// A stick's axis past the dead zone, rescaled so that it still reaches 1.
float live(float v) {
  const float a = std::fabs(v);
  if (a < Gamepad::kDeadZone) return 0.0f;
  return std::copysign(std::min(1.0f, (a - Gamepad::kDeadZone) / (1.0f - Gamepad::kDeadZone)), v);
}

}  // namespace

const char* pad_button_name(PadButton b) {
  auto i = static_cast<std::size_t>(b);
  return i < std::size(kButtonNames) ? kButtonNames[i] : "?";
}

void Gamepad::attach(World& world) {
  if (world_ == &world) return;
  if (world_) detach();
  world_ = &world;
  world.set_service<Gamepad>(this);
}

void Gamepad::detach() {
  if (!world_) return;
  if (world_->service<Gamepad>() == this) world_->set_service<Gamepad>(nullptr);
  world_ = nullptr;
}

void Gamepad::set_axis(PadAxis a, float value) {
  const bool trigger = a == PadAxis::LeftTrigger || a == PadAxis::RightTrigger;
  axes_[static_cast<std::size_t>(a)] = std::clamp(value, trigger ? 0.0f : -1.0f, 1.0f);
  if (!trigger) walk();
}

float Gamepad::steering() const {
  if (float x = live(axis(PadAxis::LeftX)); x != 0.0f) return x;
  return (held(PadButton::DpadRight) ? 1.0f : 0.0f) - (held(PadButton::DpadLeft) ? 1.0f : 0.0f);
}

float Gamepad::ahead() const {
  if (float y = live(axis(PadAxis::LeftY)); y != 0.0f) return -y;
  return (held(PadButton::DpadUp) ? 1.0f : 0.0f) - (held(PadButton::DpadDown) ? 1.0f : 0.0f);
}

void Gamepad::walk() {
  Input* in = world_ ? world_->service<Input>() : nullptr;
  if (!in) return;
  in->set_axis("Horizontal", steering());
  in->set_axis("Vertical", ahead());
}

void Gamepad::set_button(PadButton b, bool down) {
  const auto i = static_cast<std::size_t>(b);
  if (i >= buttons_.size() || buttons_[i] == down) return;
  buttons_[i] = down;
  if (b == PadButton::DpadUp || b == PadButton::DpadDown || b == PadButton::DpadLeft || b == PadButton::DpadRight)
    walk();
  if (!world_) return;
  if (b == PadButton::B) {
    if (Input* in = world_->service<Input>()) {
      if (down) in->press(Key::Escape);
      else in->release(Key::Escape);
    }
    return;
  }
  if (!down) return;
  // The Button bound to this pad button that a player could press now and that is drawn on top: the last in scene
  // order, so Start presses the pause panel's Resume while the panel covers the pause button it also opens.
  const std::string name = pad_button_name(b);
  Button* top = nullptr;
  for (Button* button : world_->find_components<Button>())
    if (button->pad_button == name && button->can_press()) top = button;
  if (top) top->press();
}

}  // namespace furrow
