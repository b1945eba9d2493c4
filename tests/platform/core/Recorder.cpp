#include "Recorder.h"

namespace furrow::testing {

void Recorder::reflect(Reflector<Recorder>& r) {
  r.field("physics", &Recorder::physics)
      .field("calls", &Recorder::calls)
      .operation("Ping", &Recorder::Ping)
      .operation("ping", &Recorder::ping)
      .operation("PingInt", &Recorder::PingInt);
}
FURROW_IMPLEMENT(Recorder)

namespace {
// Test classes join the registry once, before any test loads a scene.
[[maybe_unused]] const bool registered = [] {
  types().add(Recorder::static_type());
  return true;
}();
}  // namespace

}  // namespace furrow::testing
