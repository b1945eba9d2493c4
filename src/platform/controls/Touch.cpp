/*
 * Keeps one record for each pointer that is down and turns it into driving input. down() settles
 * whether a pointer holds a button, steers or does neither; move() acts on the steering one, and
 * up() undoes its effect through let_go() before forgetting it.
 */
#include "platform/controls/Touch.h"

#include <algorithm>

#include "platform/ui/UiSystem.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow {

void TouchInput::down(World& world, std::int64_t id, float x, float y) {
  up(id);  // a pointer that went down twice without lifting (a lost event) starts afresh
  Pointer p{id, {}};
  if (UiSystem* ui = world.service<UiSystem>()) {
    ClickResult hit = ui->hit_test(world, x, y);
    // The hit object may lie inside a button, so the walk climbs until an ancestor has a
    // DrivingButton.
    for (SceneObject* o = hit.hit; o; o = o->parent())
      if (DrivingButton* d = o->get_component<DrivingButton>()) {
        d->pressed = true;
        d->input = 1;
        p.held = o;
        break;
      }
  }
  const bool wheel_taken = std::any_of(pointers_.begin(), pointers_.end(), [](const Pointer& q) { return q.steering; });
  if (!p.held && SteeringFlags::steering_wheel && !wheel_taken) {
    p.steering = true;
    p.from_x = x;
  }
  pointers_.push_back(p);
}

void TouchInput::move(std::int64_t id, float x) {
  // Drag counts from where the pointer went down: 75 pixels right gives 75 / 150 = 0.5, and 200 is
  // held at 1.
  for (const Pointer& p : pointers_)
    if (p.id == id && p.steering) VehicleController::wheel = std::clamp((x - p.from_x) / kWheelDrag, -1.0f, 1.0f);
}

void TouchInput::mouse_moved(float x, float width) {
  if (SteeringFlags::accelerometer && width > 0)
    VehicleController::tilt = std::clamp(2.0f * x / width - 1.0f, -1.0f, 1.0f);
  move(kMouse, x);
}

void TouchInput::let_go(const Pointer& p) {
  if (p.steering) VehicleController::wheel = 0;
  SceneObject* o = p.held.get();
  if (!o) return;
  // Another finger on the same button keeps it down.
  for (const Pointer& q : pointers_)
    if (&q != &p && q.held.get() == o) return;
  if (DrivingButton* d = o->get_component<DrivingButton>()) {
    d->pressed = false;
    d->input = 0;
  }
}

bool TouchInput::up(std::int64_t id) {
  auto it = std::find_if(pointers_.begin(), pointers_.end(), [&](const Pointer& p) { return p.id == id; });
  if (it == pointers_.end()) return false;
  // let_go() tells this pointer from the others by its address in pointers_, so it runs before the
  // erase.
  let_go(*it);
  const bool tap = !it->held;
  pointers_.erase(it);
  return tap;
}

void TouchInput::release_all() {
  while (!pointers_.empty()) up(pointers_.back().id);
}

}  // namespace furrow
