/*
 * Collects key events and axis values as they arrive and publishes them once per frame. press(),
 * release() and set_axis() only queue; sample_input() then moves the queue into the state the
 * queries read, so answers stay the same between two samplings.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cctype>

namespace furrow {

namespace {
// Indexed by Key, so the order must follow the enum.
constexpr const char* kNames[] = {"Left", "Right", "Up",     "Down",  "A",     "D",
                                  "W",    "S",     "Escape", "Shift", "Space", "Return"};
}

const char* key_name(Key k) {
  auto i = static_cast<std::size_t>(k);
  return i < std::size(kNames) ? kNames[i] : "?";
}

Key key_from_name(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kNames); ++i) {
    std::string_view n = kNames[i];
    if (n.size() == name.size() &&
        std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
      return static_cast<Key>(i);
  }
  // Unlike the names above, this alias matches in lower case only.
  if (name == "back") return Key::Escape;
  return Key::Count;
}

void Input::press(Key k) {
  if (k != Key::Count) queued_.push_back({k, true});
}
void Input::release(Key k) {
  if (k != Key::Count) queued_.push_back({k, false});
}
void Input::set_axis(std::string_view name, float value) {
  for (Axis& a : axes_)
    if (a.name == name) {
      // Several settings before one sampling leave just the last.
      a.queued = value;
      a.has_queued = true;
      return;
    }
  axes_.push_back({std::string(name), 0.0f, value, true});
}

float Input::axis(std::string_view name) const {
  for (const Axis& a : axes_)
    if (a.name == name) return a.value;
  return 0.0f;
}

void Input::sample_input(World&) {
  // After the swap queued_ holds last frame's events, hence the clear.
  events_.swap(queued_);
  queued_.clear();
  down_.fill(false);
  up_.fill(false);
  for (const KeyEvent& e : events_) {
    const std::size_t i = index(e.key);
    (e.down ? down_ : up_)[i] = true;
    // Events replay in order: press then release sets both flags and leaves held false.
    held_[i] = e.down;
  }
  for (Axis& a : axes_)
    if (a.has_queued) {
      a.value = a.queued;
      a.has_queued = false;
    }
}

void Input::attach(World& world) {
  if (world_ == &world) return;
  if (world_) detach();
  world_ = &world;
  world.add_system(this);
  world.set_service<Input>(this);
}

void Input::detach() {
  if (!world_) return;
  world_->remove_system(this);
  // Another Input may have taken the service since; that one stays.
  if (world_->service<Input>() == this) world_->set_service<Input>(nullptr);
  world_ = nullptr;
}

}  // namespace furrow
