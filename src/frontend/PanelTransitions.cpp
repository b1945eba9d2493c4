/*
 * Carries out the show and hide steps of the menu panels on objects the callers pass in. A tween
 * does the visible part, and a delayed call or routine tidies up afterwards. Each of those waits
 * must stay longer than its tween, or the panel vanishes before the movement ends.
 */
#include "frontend/PanelTransitions.h"

#include <stdexcept>

#include "platform/tween/Tween.h"

namespace furrow::frontend {

void uncover(Behaviour& self, const ObjectRef& overlay) {
  tween_alpha(*overlay, 0.0f, 0.2f);
  self.call_later("disableblackScreen", 0.3f);
}

void cover(const ObjectRef& overlay) {
  overlay->set_active(true);
  tween_alpha(*overlay, 1.0f, 0.1f);
}

void zoom_in(const ObjectRef& panel) {
  panel->set_active(true);
  tween_scale(first_child(*panel), {1, 1, 1}, 0.2f);
}

void zoom_out(Behaviour& self, const ObjectRef& panel) {
  tween_scale(*panel, {0, 0, 0}, 0.2f);
  self.start_routine(SetSize(panel));
}

void go_forward(const ObjectRef& next, const ObjectRef& current, const ObjectRef& back) {
  next->set_active(true);
  current->set_active(false);
  back->set_active(false);
}

void go_back(const ObjectRef& next, const ObjectRef& current, const ObjectRef& back) {
  next->set_active(false);
  current->set_active(false);
  back->set_active(true);
}

// Takes the panel by value, because the routine outlives the call that started it.
Routine SetSize(ObjectRef panel) {
  co_await wait_seconds(0.3);
  panel->set_active(false);
  // The scales jump back only once the panel is hidden, so the jump is not seen.
  panel->transform().set_local_scale({1, 1, 1});
  first_child(*panel).transform().set_local_scale({2, 2, 2});
}

SceneObject& first_child(SceneObject& panel) {
  SceneObject* c = panel.child(0);
  if (!c) throw std::runtime_error("'" + panel.path() + "' has no first child to zoom");
  return *c;
}

}  // namespace furrow::frontend
