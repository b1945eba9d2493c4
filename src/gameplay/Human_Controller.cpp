#include "gameplay/Human_Controller.h"

#include <algorithm>

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace furrow {

void Human_Controller::reflect(Reflector<Human_Controller>& r) {
  r.field("moveSpeed", &Human_Controller::moveSpeed)
      .field("turnSpeed", &Human_Controller::turnSpeed)
      .field("axis", &Human_Controller::axis)
      .field("countgifts", &Human_Controller::countgifts);
}
FURROW_IMPLEMENT(Human_Controller)

void Human_Controller::on_start() {
  Person = Ref<Animator>(object().get_component<Animator>());
  Person.set_field_name("Person");
  rb = Ref<RigidBody>(object().get_component<RigidBody>());
  rb.set_field_name("rb");
}

// Each move starts from the body's pose at that moment.
void Human_Controller::walk(float distance) {
  rb->move_position(transform().position() + transform().forward() * distance);
}

void Human_Controller::turn(float degrees) {
  rb->move_rotation(transform().rotation() * Quat::axis_angle({0, 1, 0}, degrees));
}

void Human_Controller::animate(float velocity_x) {
  Person->set_float("velocity x", velocity_x);
  Person->set_float("velocity y", 0.0f);
}

void Human_Controller::on_physics_step() {
  // A world without an input facility has no keys and zero axes.
  static const Input no_input;
  const Input* service = world().service<Input>();
  const Input& in = service ? *service : no_input;
  const float dt = time().delta;

  // The tests are independent: walking and running can both apply, and turning comes on top.
  if (in.axis("Vertical") < 0) {
    walk(-moveSpeed * dt);
    animate(2);
  }
  if (in.axis("Vertical") > 0) {
    walk(moveSpeed * dt);
    axis = std::min(in.axis("Vertical"), 0.5f);
    animate(1);
  }
  if (in.axis("run") > 0) {
    walk(kRunSpeed * dt);
    axis = std::min(in.axis("run"), 0.5f);
    animate(3);
  }
  if (in.axis("Horizontal") < 0 || in.virtual_key_down(Key::A)) turn(-turnSpeed * dt);
  if (in.axis("Horizontal") > 0 || in.virtual_key_down(Key::D)) turn(turnSpeed * dt);
  if (in.axis("Vertical") == 0 && in.axis("run") <= 0) animate(0);
}

}  // namespace furrow
