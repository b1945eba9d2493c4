#include "frontend/Test.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Screen.h"

namespace furrow {

void Test::reflect(Reflector<Test>& r) { r.field("count", &Test::count); }
FURROW_IMPLEMENT(Test)

void Test::on_update() {
  Input* input = world().service<Input>();
  if (!input || !input->key_down(Key::A)) return;
  Screen none;  // no screen service: saving only says there is no screen
  Screen* screen = world().service<Screen>();
  (screen ? *screen : none).save_screenshot("ss.png", 2);
}

}  // namespace furrow
