// Input for one frame: keys that went down or up, keys held, and the virtual
// joystick's axes ("Vertical", "Horizontal", "run"). The windowed front-end
// feeds it from SDL; tests and scripted play set it directly.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/World.h"

namespace furrow {

enum class Key { Left, Right, Up, Down, A, D, W, S, Escape, Shift, Space, Return, Count };

// One key going down or up, in the order the keyboard reported it.
struct KeyEvent {
  Key key;
  bool down;
  bool operator==(const KeyEvent&) const = default;
};

const char* key_name(Key k);
// Key by name ("left", "A", "Escape"...), case-insensitive; Key::Count when unknown.
Key key_from_name(std::string_view name);

class Input final : public FrameSystem {
 public:
  // Queue an event for the next frame's sampling.
  void press(Key k);
  void release(Key k);
  // An axis keeps its value until it is set again.
  void set_axis(std::string_view name, float value);

  // This frame.
  // NOTE: a key that went down and up (or up and down) between two frames shows
  // both; key_events() keeps their order, and key_held() follows the last one.
  bool key_down(Key k) const { return down_[index(k)]; }
  bool key_up(Key k) const { return up_[index(k)]; }
  bool key_held(Key k) const { return held_[index(k)]; }
  float axis(std::string_view name) const;
  // Every key event of this frame, in order.
  const std::vector<KeyEvent>& key_events() const { return events_; }

  // The virtual-input facility's key queries (the same keys, reported the same frame).
  bool virtual_key_down(Key k) const { return key_down(k); }

  void sample_input(World& world) override;

  // Installs itself in the world (service and frame system).
  void attach(World& world);
  void detach();

 private:
  static std::size_t index(Key k) { return static_cast<std::size_t>(k); }
  static constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);
  std::array<bool, kKeys> down_{}, up_{}, held_{};
  // Swapped at sampling, so that a steady frame allocates nothing.
  std::vector<KeyEvent> queued_, events_;
  struct Axis {
    std::string name;
    float value = 0;
    float queued = 0;
    bool has_queued = false;
  };
  // A handful of axes, found by name; no allocation once each has been set.
  std::vector<Axis> axes_;
  World* world_ = nullptr;
};

}  // namespace furrow
