/*
 * Looks for a pressable button first, switches the fallback object to match and reads the key
 * last, so the release that presses a button finds the fallback already inactive.
 */
#include "frontend/BackKey.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace furrow {

void BackKey::reflect(Reflector<BackKey>& r) {
  r.field("buttons", &BackKey::buttons).field("otherwise", &BackKey::otherwise);
}
FURROW_IMPLEMENT(BackKey)

Button* BackKey::first_pressable() const {
  for (const Ref<Button>& b : buttons)
    if (b && b->can_press()) return b.get();
  return nullptr;
}

// Acts once, on release, as a held key should.
void BackKey::on_update() {
  Button* button = first_pressable();
  // Compares first, so set_active runs only when the state has to change.
  if (otherwise && otherwise->active_self() != (button == nullptr)) otherwise->set_active(button == nullptr);
  const Input* in = world().service<Input>();
  if (button && in && in->key_up(Key::Escape)) button->press();
}

}  // namespace furrow
