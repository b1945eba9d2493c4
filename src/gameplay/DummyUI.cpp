#include "gameplay/DummyUI.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace furrow {

void DummyUI::reflect(Reflector<DummyUI>& r) {
  r.field("race", &DummyUI::race)
      .field("brake", &DummyUI::brake)
      .field("left", &DummyUI::left)
      .field("right", &DummyUI::right);
}
FURROW_IMPLEMENT(DummyUI)

namespace {
void hold(DrivingButton& b, bool down) {
  b.pressed = down;
  b.input = down ? 1.0f : 0.0f;
}
}  // namespace

// NOTE: one key event per frame, the first in this order; a release that loses
// out leaves its button pressed until the key goes down and up again.
void DummyUI::on_update() {
  const Input* in = world().service<Input>();
  if (!in) return;  // no keyboard, no key events
  if (in->key_down(Key::Left)) hold(*left, true);
  else if (in->key_up(Key::Left)) hold(*left, false);
  else if (in->key_down(Key::Right)) hold(*right, true);
  else if (in->key_up(Key::Right)) hold(*right, false);
  else if (in->key_down(Key::Up)) hold(*race, true);
  else if (in->key_up(Key::Up)) hold(*race, false);
  else if (in->key_down(Key::Down)) hold(*brake, true);
  else if (in->key_up(Key::Down)) hold(*brake, false);
}

}  // namespace furrow
