// Small behaviours for tests that use the physics world: ContactLog writes down
// the trigger and collision events its object receives, Driver moves its body.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Reflect.h"
#include "platform/physics/Physics.h"

// Type information for a behaviour that only tests add (by code, not from scene files).
#define FURROW_TEST_BEHAVIOUR(T)                                            \
 public:                                                                    \
  static const ::furrow::TypeInfo& static_type() {                          \
    static const ::furrow::TypeInfo info = ::furrow::make_type_info<T>(#T); \
    return info;                                                            \
  }                                                                         \
  const ::furrow::TypeInfo& type() const override { return static_type(); } \
  static void reflect(::furrow::Reflector<T>&) {}

namespace furrow::testing {

// Events as "enter:Other", "exit:Other" and "hit:Other".
class ContactLog : public Behaviour {
  FURROW_TEST_BEHAVIOUR(ContactLog)

 public:
  std::vector<std::string> events;

  // The events of one kind ("enter", "exit", "hit"), in order, as the names of the other objects.
  std::vector<std::string> others(std::string_view kind) const {
    std::vector<std::string> out;
    for (const std::string& e : events)
      if (e.size() > kind.size() && e.compare(0, kind.size(), kind) == 0 && e[kind.size()] == ':')
        out.push_back(e.substr(kind.size() + 1));
    return out;
  }
  int count(std::string_view kind) const { return static_cast<int>(others(kind).size()); }

 protected:
  void on_trigger_enter(SceneObject& other) override { events.push_back("enter:" + other.name()); }
  void on_trigger_exit(SceneObject& other) override { events.push_back("exit:" + other.name()); }
  void on_collision_enter(SceneObject& other) override { events.push_back("hit:" + other.name()); }
};

// Moves its object's body at `velocity` every physics step: a kinematic body by
// move_position, a dynamic one by setting its velocity.
class Driver : public Behaviour {
  FURROW_TEST_BEHAVIOUR(Driver)

 public:
  Vec3 velocity{};

 protected:
  void on_physics_step() override {
    auto* rb = object().get_component<RigidBody>();
    if (rb->is_kinematic) rb->move_position(rb->position() + velocity * time().delta);
    else rb->set_velocity(velocity);
  }
};

}  // namespace furrow::testing
