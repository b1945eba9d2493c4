/*
 * Hangs a touched object tagged attach under the m_Transform object and hides the arrow. The
 * object keeps its tag, so a later contact goes through the same steps again.
 */
#include "gameplay/pickhlls.h"

#include "platform/core/Reflect.h"

namespace furrow {

void pickhlls::reflect(Reflector<pickhlls>& r) {
  r.field("attach", &pickhlls::attach, Required)
      .field("Arrow", &pickhlls::Arrow, Required)
      .field("m_Transform", &pickhlls::m_Transform, Required);
}
FURROW_IMPLEMENT(pickhlls)

void pickhlls::on_trigger_enter(SceneObject& other) {
  if (!other.compare_tag("attach")) return;
  attach->set_active(true);
  other.transform().set_parent(&*m_Transform, true);
  Arrow->set_active(false);
  attach->set_active(false);
}

}  // namespace furrow
