#include "platform/core/Reflection.h"

namespace furrow {

void register_gameplay_types() {}

}  // namespace furrow
