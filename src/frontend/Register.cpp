#include "platform/core/Reflection.h"

namespace furrow {

void register_frontend_types() {}

}  // namespace furrow
