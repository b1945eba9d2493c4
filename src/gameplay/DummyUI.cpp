#include "gameplay/DummyUI.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace furrow {

void DummyUI::reflect(Reflector<DummyUI>& r) {
  r.field("race", &DummyUI::race, Required)
      .field("brake", &DummyUI::brake, Required)
      .field("left", &DummyUI::left, Required)
      .field("right", &DummyUI::right, Required);
}
FURROW_IMPLEMENT(DummyUI)

namespace {
void hold(DrivingButton& b, bool down) {
  b.pressed = down;
  b.input = down ? 1.0f : 0.0f;
}
}  // namespace

// Every arrow-key event of the frame counts, in the order it happened: a release
// that comes with another key's press is never lost, so no button stays held.
void DummyUI::on_update() {
  const Input* in = world().service<Input>();
  if (!in) return;  // no keyboard, no key events
  for (const KeyEvent& e : in->key_events()) {
    switch (e.key) {
      case Key::Left: hold(*left, e.down); break;
      case Key::Right: hold(*right, e.down); break;
      case Key::Up: hold(*race, e.down); break;
      case Key::Down: hold(*brake, e.down); break;
      default: break;
    }
  }
}

}  // namespace furrow
