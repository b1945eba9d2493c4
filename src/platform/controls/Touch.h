// Fingers, and the mouse, on the screen (window pixels). A pointer that goes down
// on an on-screen driving button holds it until it lifts, so two fingers hold GO
// and Left at once; one that goes down anywhere else turns the on-screen steering
// wheel by dragging sideways (steering-wheel mode) and, when it lifts, is a tap:
// up() answers true and the caller clicks the user interface there.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/World.h"

namespace furrow {

class TouchInput {
 public:
  static constexpr std::int64_t kMouse = -1;   // the mouse's pointer id; fingers use SDL's finger ids
  static constexpr float kWheelDrag = 150.0f;  // pixels of drag for a full lock

  void down(World& world, std::int64_t id, float x, float y);
  void move(std::int64_t id, float x);
  // The mouse moved to x in a window `width` pixels wide: tilt steering follows it
  // across the window, and the wheel follows it while it drags.
  void mouse_moved(float x, float width);
  // True when the pointer taps (it went down off the driving buttons).
  bool up(std::int64_t id);
  // Lets go of everything (the window lost its pointers).
  void release_all();

 private:
  struct Pointer {
    std::int64_t id;
    ObjectRef held;  // the driving button it holds, or none
    bool steering = false;
    float from_x = 0;
  };
  void let_go(const Pointer& p);
  std::vector<Pointer> pointers_;
};

}  // namespace furrow
