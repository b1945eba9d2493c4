#include "platform/core/Reflection.h"
#include "platform/ui/Button.h"

namespace furrow {

void register_platform_types() {
  types().add(Button::static_type());
}

}  // namespace furrow
