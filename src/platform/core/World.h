// The live scene: objects, the frame loop, time, routines and delayed calls.
//
// One frame, in this order (step_frame):
//   1. systems deliver completed downloads, client events and background loads
//   2. systems sample input
//   3. on_start for behaviours that have not started
//   4. scaled time advances
//   5. due fixed physics steps: on_physics_step hooks, then the physics system
//      (simulation, trigger and collision events)
//   6. on_update
//   7. due delayed calls, then due routines
//   8. systems animate: tweens, then the bodies' drawn poses between physics steps, then the follow camera
//   9. GUI pass: on_gui hooks, then GUI systems
//  10. drawing
//  11. deferred destroys, then a pending scene switch
// Hooks of objects created during a frame start at the next frame's step 3.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/App.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Reflection.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace furrow {

class PrefStore;
class World;

// A facility that takes part in the frame (physics, tweens, input, drawing...).
// Each stage is called in the order the systems were added.
class FrameSystem {
 public:
  virtual ~FrameSystem() = default;
  virtual void deliver(World&) {}
  virtual void sample_input(World&) {}
  virtual void physics_step(World&, float /*dt*/) {}
  virtual void animate(World&) {}       // tweens
  virtual void late_animate(World&) {}  // drawn poses of bodies, then the follow camera
  virtual void gui(World&) {}
  virtual void draw(World&) {}
  // Before the objects of a scene that is being replaced are destroyed.
  virtual void scene_unloading(World&) {}
};

// How a scene switch is carried out (the scene registry installs one).
struct SceneRequest {
  std::string name;  // by name, or
  int index = -1;    // by build index
};
struct BuiltScene {
  int index = -1;
  std::string name;
  std::vector<SceneObject*> roots;  // dormant until the world awakens them
};
class SceneLoader {
 public:
  virtual ~SceneLoader() = default;
  // Builds the scene's objects dormant; false (with every error logged) leaves nothing of it.
  virtual bool build(World& world, const SceneRequest& request, BuiltScene& out) = 0;
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  std::uint32_t serial() const { return serial_; }

  // --- objects ---
  // A new, awake object (hooks of components added to it run at once).
  SceneObject& create_object(std::string name, SceneObject* parent = nullptr);
  // A new object outside the live scene: no hooks run until awaken(). Scene loading builds with it.
  SceneObject& create_dormant(std::string name, SceneObject* parent = nullptr);
  // Brings dormant subtrees into the live scene: every object is marked first, so
  // that on_create can find any of them; then on_create, on_enable for active objects.
  void awaken(const std::vector<SceneObject*>& roots);
  void awaken(SceneObject& root) { awaken(std::vector<SceneObject*>{&root}); }
  // Deferred to the end of the frame; the object and its children go together.
  void destroy(SceneObject& obj);
  // Removes a dormant subtree at once (a scene or template that failed to load).
  void discard_dormant(SceneObject& root);
  // The object survives scene switches (its root is marked).
  void keep_across_loads(SceneObject& obj);

  SceneObject* resolve(ObjectId id) const;
  const std::vector<SceneObject*>& roots() const { return roots_; }
  // First active object with this name / tag (scene order, depth first).
  SceneObject* find(std::string_view name) const;
  SceneObject* find_with_tag(std::string_view tag) const;
  std::vector<SceneObject*> find_all_with_tag(std::string_view tag) const;
  // "Root/Child/Child" from a scene root; inactive objects count.
  SceneObject* find_path(std::string_view path) const;
  template <class T>
  T* find_component() const;  // first on an active object, enabled or not
  template <class T>
  std::vector<T*> find_components() const;
  // Calls fn for every awake object, depth first.
  void for_each_object(const std::function<void(SceneObject&)>& fn) const;
  // Changes whenever an object or component is made, moved in the hierarchy,
  // awakened or let go, so a facility can keep what it found in the tree until then.
  std::uint64_t structure_version() const { return structure_version_; }
  // Changes whenever any object's own pose is set or it is re-parented.
  std::uint64_t pose_version() const { return pose_version_; }

  // --- time and frames ---
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  void set_time_scale(float s);
  // Runs one frame of `unscaled_dt` real seconds.
  void step_frame(float unscaled_dt = kHeadlessFrameTime);

  // --- routines and delayed calls (use the Behaviour methods) ---
  RoutineHandle start_routine(Behaviour& owner, Routine routine);
  void stop_routine(RoutineHandle h);
  void stop_routines_of(Behaviour& owner);
  void call_later(Behaviour& target, const OperationInfo& op, OpArg arg, float delay);
  bool routine_running(RoutineHandle h) const;

  // --- systems and services ---
  void add_system(FrameSystem* system);
  void remove_system(FrameSystem* system);
  App& app() { return *app_; }
  void set_app(App* app) { app_ = app ? app : &own_app_; }
  PrefStore& prefs();
  void set_prefs(PrefStore* prefs) { prefs_ = prefs; }
  bool has_prefs() const { return prefs_ != nullptr; }
  // Master volume of all sound (0..1).
  float master_volume() const { return master_volume_; }
  void set_master_volume(float v) { master_volume_ = v; }
  // Any typed service a facility registers (input, audio, physics...).
  template <class T>
  T* service() const;
  template <class T>
  void set_service(T* s);

  // --- scenes ---
  void set_scene_loader(SceneLoader* loader) { loader_ = loader; }
  // Switches at the end of this frame.
  void request_scene(SceneRequest request);
  bool scene_switch_pending() const { return pending_scene_ != nullptr; }
  // Runs a pending switch now (between frames): builds the new scene, and only when
  // it built without errors destroys what is not kept and awakens the new one.
  bool run_scene_switch();
  // Loads a scene at once (start-up, tests); false when it did not build.
  bool load_scene(SceneRequest request);
  int current_scene_index() const { return scene_index_; }
  const std::string& current_scene_name() const { return scene_name_; }
  void set_current_scene(int index, std::string name) {
    scene_index_ = index;
    scene_name_ = std::move(name);
  }

  // --- used by SceneObject and Behaviour ---
  void note_pose_change() { ++pose_version_; }
  void attach(SceneObject& obj, Behaviour& b);
  void reparent(SceneObject& obj, SceneObject* parent, bool keep_world);
  void object_activation_changed(SceneObject& obj);
  void behaviour_enabled_changed(Behaviour& b);
  // Runs one hook call; an exception is logged with the behaviour and hook, and play goes on.
  template <class F>
  void guarded(Behaviour& b, const char* hook, F&& call);
  void report_failure(Behaviour& b, const char* hook, const std::exception& e);

  // Trigger and collision events, from the physics system.
  void send_trigger_enter(SceneObject& self, SceneObject& other);
  void send_trigger_exit(SceneObject& self, SceneObject& other);
  void send_collision_enter(SceneObject& self, SceneObject& other);

 private:
  struct Slot {
    std::unique_ptr<SceneObject> object;
    std::uint32_t generation = 1;
  };
  struct RoutineEntry {
    std::uint64_t id;
    Routine::Handle handle;
    Behaviour* owner;
    ObjectId owner_object;
    bool dead = false;
  };
  struct DelayedCall {
    double due;
    std::uint64_t seq;
    std::uint64_t frame;
    ObjectId object;
    Behaviour* target;
    const OperationInfo* op;
    OpArg arg;
  };
  struct ServiceEntry {
    const void* key;
    void* ptr;
  };

  SceneObject& new_object(std::string name, SceneObject* parent, bool awake);
  void set_active_recursive(SceneObject& obj, bool parent_active);
  void activate_behaviour(Behaviour& b);
  void deactivate_behaviour(Behaviour& b);
  void queue_start(Behaviour& b);
  void run_starts();
  void run_physics();
  void run_updates();
  void run_delayed_calls();
  void run_routines();
  void run_gui();
  void flush_destroys();
  void destroy_now(SceneObject& obj);
  void release(SceneObject& obj);
  void destroy_roots(const std::vector<ObjectId>& ids);
  void resume(RoutineEntry& e);
  void compact_lists();
  template <class Hook>
  void dispatch_event(SceneObject& self, Hook hook, const char* name);

  std::uint32_t serial_;
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_slots_;
  std::vector<SceneObject*> roots_;
  std::vector<Behaviour*> start_queue_;
  // Hook lists; entries are nulled when a behaviour goes and compacted at the end of the frame.
  std::vector<Behaviour*> lists_[3];  // update, physics step, gui
  bool lists_dirty_ = false;
  std::uint64_t structure_version_ = 0;
  std::uint64_t pose_version_ = 0;
  std::vector<ObjectId> destroy_queue_;
  std::vector<RoutineEntry> routines_;
  std::uint64_t next_routine_id_ = 1;
  std::vector<DelayedCall> delayed_;
  std::uint64_t next_delayed_seq_ = 1;
  std::vector<FrameSystem*> systems_;
  std::vector<ServiceEntry> services_;
  Time time_;
  App own_app_;
  App* app_ = &own_app_;
  PrefStore* prefs_ = nullptr;
  float master_volume_ = 1.0f;
  SceneLoader* loader_ = nullptr;
  std::unique_ptr<SceneRequest> pending_scene_;
  int scene_index_ = -1;
  std::string scene_name_;
  bool in_routine_step_ = false;
  // While many roots go at once (a scene switch, the world's end), destroyed objects wait
  // here, still in roots_, so the list of roots is compacted once instead of searched per root.
  bool bulk_destroy_ = false;
  std::vector<SceneObject*> graveyard_;
};

// Every world that exists now, oldest first (normally one). Class-wide lookups
// that have no world at hand (a manager's Instance) search these.
std::vector<World*> live_worlds();

template <class T>
T* World::find_component() const {
  T* found = nullptr;
  for_each_object([&](SceneObject& o) {
    if (!found && o.active_in_hierarchy()) found = o.get_component<T>();
  });
  return found;
}

template <class T>
std::vector<T*> World::find_components() const {
  std::vector<T*> out;
  for_each_object([&](SceneObject& o) {
    if (o.active_in_hierarchy())
      for (T* t : o.get_components<T>()) out.push_back(t);
  });
  return out;
}

template <class T>
struct ServiceKey {
  static constexpr char kKey = 0;
};

template <class T>
T* World::service() const {
  for (const ServiceEntry& e : services_)
    if (e.key == &ServiceKey<T>::kKey) return static_cast<T*>(e.ptr);
  return nullptr;
}

template <class T>
void World::set_service(T* s) {
  for (ServiceEntry& e : services_)
    if (e.key == &ServiceKey<T>::kKey) {
      e.ptr = s;
      return;
    }
  services_.push_back({&ServiceKey<T>::kKey, s});
}

template <class F>
void World::guarded(Behaviour& b, const char* hook, F&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    report_failure(b, hook, e);
  }
}

}  // namespace furrow
