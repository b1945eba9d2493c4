/*
 * Keeps scene objects in numbered slots and runs their behaviours frame by frame. A behaviour
 * enters through attach, which lists it for the update, physics and gui loops; activation then
 * runs on_create and on_enable and queues on_start. step_frame sets the order: starts, physics,
 * updates, delayed calls, routines, gui, then pending destroys and a scene switch. Destroying has
 * two stages, a mark at once and a later release. While hooks run, list entries are nulled and
 * routines marked dead, and compact_lists and run_routines sweep them out afterwards.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <cassert>

#include "platform/core/Log.h"

namespace furrow {

namespace {

// Scaled times are sums of many rounded frame times. Without this slack a step or call could slip
// a whole frame because its time fell a rounding error short.
constexpr double kTimeEpsilon = 1e-9;
// These values index lists_ and list_index_. The loops in attach, compact_lists and release count
// to a literal 3, so a fourth list means changing them too.
enum HookList { kUpdate = 0, kPhysics = 1, kGui = 2 };

// Indexed by world serial. Ended worlds leave a null entry behind, so serials aren't used again
// and an old ObjectId can't reach a later world.
std::vector<World*>& world_table() {
  static std::vector<World*> table(1, nullptr);  // serial 0 means "no world"
  return table;
}

}  // namespace

SceneObject* resolve_object(ObjectId id) {
  if (!id.valid()) return nullptr;
  auto& table = world_table();
  if (id.world >= table.size() || !table[id.world]) return nullptr;
  return table[id.world]->resolve(id);
}

std::vector<World*> live_worlds() {
  std::vector<World*> out;
  for (World* w : world_table())
    if (w) out.push_back(w);
  return out;
}

// ---- routine awaiters ----

void SecondsAwaiter::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.kind = WaitKind::Seconds;
  p.due = p.world->time().time + seconds;
  // run_routines skips a routine whose wait_frame is the current frame, so even a wait of 0
  // seconds begun in frame 10 lasts until frame 11.
  p.wait_frame = p.world->time().frame;
}

void FrameAwaiter::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.kind = WaitKind::Frame;
  p.wait_frame = p.world->time().frame;
}

void UntilAwaiter::await_suspend(Routine::Handle h) {
  auto& p = h.promise();
  p.kind = WaitKind::Until;
  p.until = std::move(condition);
  p.wait_frame = p.world->time().frame;
}

// ---- world ----

World::World() : serial_(static_cast<std::uint32_t>(world_table().size())) {
  world_table().push_back(this);
  slots_.reserve(256);
}

World::~World() {
  // Hooks still run for everything that is alive, so facilities can let go of their objects.
  std::vector<ObjectId> ids;
  for (SceneObject* r : roots_) ids.push_back(r->id());
  destroy_roots(ids);
  for (RoutineEntry& e : routines_)
    if (e.handle) e.handle.destroy();
  world_table()[serial_] = nullptr;
}

// An id matches only while its slot has the generation it was made with. If slot 5 is released at
// generation 2 it moves on to 3, so the old id gives nullptr even after a new object moves in.
SceneObject* World::resolve(ObjectId id) const {
  if (id.world != serial_ || id.index >= slots_.size()) return nullptr;
  const Slot& s = slots_[id.index];
  return s.generation == id.generation ? s.object.get() : nullptr;
}

// Reuses the most recently freed slot before growing slots_. Objects sit behind unique_ptr, so
// their addresses hold when slots_ grows, but a Slot reference does not.
SceneObject& World::new_object(std::string name, SceneObject* parent, bool awake) {
  std::uint32_t index;
  if (!free_slots_.empty()) {
    index = free_slots_.back();
    free_slots_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  ++structure_version_;
  Slot& slot = slots_[index];
  slot.object = std::make_unique<SceneObject>(*this, ObjectId{serial_, index, slot.generation}, std::move(name));
  SceneObject& obj = *slot.object;
  obj.awake_ = awake;
  if (parent) {
    obj.transform_.parent_ = parent;
    parent->transform_.children_.push_back(&obj);
    obj.active_in_hierarchy_ = parent->active_in_hierarchy_;
  } else {
    roots_.push_back(&obj);
  }
  return obj;
}

SceneObject& World::create_object(std::string name, SceneObject* parent) {
  return new_object(std::move(name), parent, parent ? parent->awake_ : true);
}

SceneObject& World::create_dormant(std::string name, SceneObject* parent) {
  assert((!parent || !parent->awake_) && "A dormant object needs a dormant parent!");
  return new_object(std::move(name), parent, false);
}

// Works in two passes: the whole of every tree is marked awake before the first hook runs, then
// behaviours are activated, parents before children. Each object is checked at its turn, as
// earlier hooks may have switched it off or destroyed it.
void World::awaken(const std::vector<SceneObject*>& roots) {
  ++structure_version_;
  std::vector<SceneObject*> order;
  std::function<void(SceneObject&)> collect = [&](SceneObject& o) {
    o.awake_ = true;
    order.push_back(&o);
    for (SceneObject* c : o.transform_.children_) collect(*c);
  };
  for (SceneObject* r : roots) collect(*r);
  for (SceneObject* o : order) {
    if (!o->active_in_hierarchy_ || o->destroy_pending_) continue;
    for (std::size_t i = 0; i < o->components_.size(); ++i) activate_behaviour(*o->components_[i]);
  }
}

// Takes effect at once, without the destroy queue. destroy_now leaves out on_disable for dormant
// objects, and on_destroy for behaviours that haven't had on_create.
void World::discard_dormant(SceneObject& root) {
  assert(!root.awake_ && "Only dormant objects can be discarded; destroy live ones!");
  destroy_now(root);
}

// Marks the whole subtree now, so its routines and delayed calls are skipped, but leaves it in
// memory until flush_destroys. Only the top's id is queued, since destroy_now gathers the children
// itself.
void World::destroy(SceneObject& obj) {
  if (obj.destroy_pending_) return;
  std::function<void(SceneObject&)> mark = [&](SceneObject& o) {
    o.destroy_pending_ = true;
    for (SceneObject* c : o.transform_.children_) mark(*c);
  };
  mark(obj);
  destroy_queue_.push_back(obj.id());
}

void World::keep_across_loads(SceneObject& obj) {
  SceneObject* root = &obj;
  while (root->parent()) root = root->parent();
  root->kept_ = true;
}

void World::reparent(SceneObject& obj, SceneObject* parent, bool keep_world) {
  if (parent == obj.parent()) return;
  // Hanging an object below itself would make a loop in the tree, and the recursive walks would
  // not end.
  if (parent && (parent == &obj || parent->transform().is_descendant_of(obj))) {
    log_error("SCENE", "Can't make '" + obj.path() + "' a child of '" + parent->path() + "', which lies below it");
    return;
  }
  ++structure_version_;
  Transform& t = obj.transform_;
  Vec3 pos = t.position();
  Quat rot = t.rotation();
  Vec3 scale = t.lossy_scale();
  if (SceneObject* old = t.parent_) {
    auto& ch = old->transform_.children_;
    ch.erase(std::remove(ch.begin(), ch.end(), &obj), ch.end());
  } else {
    roots_.erase(std::remove(roots_.begin(), roots_.end(), &obj), roots_.end());
  }
  t.parent_ = parent;
  if (parent) {
    parent->transform_.children_.push_back(&obj);
    obj.kept_ = false;  // the root decides
  } else {
    roots_.push_back(&obj);
  }
  if (keep_world) {
    t.set_position(pos);
    t.set_rotation(rot);
    Vec3 ps = parent ? parent->transform().lossy_scale() : Vec3{1, 1, 1};
    // Local scale is world scale divided by the parent's: 6 under a parent of 2 gives 3. An axis
    // where the parent is 0 takes the world scale unchanged.
    t.set_local_scale({ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                       ps.z != 0 ? scale.z / ps.z : scale.z});
  }
  t.touch();
  object_activation_changed(obj);
}

// Visits awake trees depth first, parents before children. It iterates over roots_ and the child
// lists themselves, so fn must not create or reparent objects; gather them first, as
// find_all_with_tag does.
void World::for_each_object(const std::function<void(SceneObject&)>& fn) const {
  std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
    fn(o);
    for (SceneObject* c : o.transform_.children_) walk(*c);
  };
  for (SceneObject* r : roots_)
    if (r->awake_ && !r->destroy_pending_) walk(*r);
}

SceneObject* World::find(std::string_view name) const {
  SceneObject* found = nullptr;
  for_each_object([&](SceneObject& o) {
    if (!found && o.active_in_hierarchy_ && o.name_ == name) found = &o;
  });
  return found;
}

SceneObject* World::find_with_tag(std::string_view tag) const {
  SceneObject* found = nullptr;
  for_each_object([&](SceneObject& o) {
    if (!found && o.active_in_hierarchy_ && o.tag_ == tag) found = &o;
  });
  return found;
}

std::vector<SceneObject*> World::find_all_with_tag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  for_each_object([&](SceneObject& o) {
    if (o.active_in_hierarchy_ && o.tag_ == tag) out.push_back(&o);
  });
  return out;
}

// Unlike find, this doesn't ask whether the root is active. For /ui/panel/title, head is ui and
// find_descendant gets panel/title. The first awake root of that name decides, even if a later one
// with the same name holds the rest.
SceneObject* World::find_path(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  std::size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (SceneObject* r : roots_)
    if (r->awake_ && r->name_ == head)
      return slash == std::string_view::npos ? r : r->find_descendant(path.substr(slash + 1));
  return nullptr;
}

// ---- lifecycle ----

void World::attach(SceneObject& obj, Behaviour& b) {
  ++structure_version_;
  b.object_ = &obj;
  // A behaviour joins all three lists at first; after a call, the loop drops it if the matching
  // wants flag is off. The stored index lets release clear the entry without a search.
  for (int l = 0; l < 3; ++l) {
    b.list_index_[l] = static_cast<int>(lists_[l].size());
    lists_[l].push_back(&b);
  }
  if (obj.awake_ && obj.active_in_hierarchy_) activate_behaviour(b);
}

// on_create runs once, even on a disabled behaviour; on_enable also needs the behaviour and its
// object to be on. created_ is set before the hook, so a nested activation doesn't run on_create
// again.
void World::activate_behaviour(Behaviour& b) {
  if (b.destroyed_) return;
  if (!b.created_) {
    b.created_ = true;
    guarded(b, "on_create", [&] { b.on_create(); });
  }
  if (b.enabled_ && b.object_->active_in_hierarchy_) {
    guarded(b, "on_enable", [&] { b.on_enable(); });
    queue_start(b);
  }
}

// Disabling a behaviour alone leaves its routines running, so switching its object off has to stop
// them whether or not on_disable is due.
void World::deactivate_behaviour(Behaviour& b) {
  if (b.created_ && b.enabled_) guarded(b, "on_disable", [&] { b.on_disable(); });
  stop_routines_of(b);
}

void World::object_activation_changed(SceneObject& obj) {
  bool parent_active = obj.parent() ? obj.parent()->active_in_hierarchy_ : true;
  set_active_recursive(obj, parent_active);
}

void World::set_active_recursive(SceneObject& o, bool parent_active) {
  bool now = parent_active && o.active_self_;
  // Children take their state from this object, so if it doesn't change, nothing below it does. An
  // object with active_self_ off stays inactive when its parent is switched on, and its subtree
  // gets no hooks.
  if (now == o.active_in_hierarchy_) return;
  o.active_in_hierarchy_ = now;
  if (o.awake_ && !o.destroy_pending_) {
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
      Behaviour& b = *o.components_[i];
      if (now) activate_behaviour(b);
      else deactivate_behaviour(b);
      // A hook may have switched the object back; the newest state wins.
      if (o.active_in_hierarchy_ != now) return;
    }
  }
  std::vector<SceneObject*> children = o.transform_.children_;
  for (SceneObject* c : children) set_active_recursive(*c, now);
}

void World::behaviour_enabled_changed(Behaviour& b) {
  SceneObject& o = *b.object_;
  if (!o.awake_ || !o.active_in_hierarchy_ || !b.created_ || b.destroyed_) return;
  if (b.enabled_) {
    guarded(b, "on_enable", [&] { b.on_enable(); });
    queue_start(b);
  } else {
    guarded(b, "on_disable", [&] { b.on_disable(); });
  }
}

void World::queue_start(Behaviour& b) {
  // on_start comes once in a behaviour's life, and start_slot_ keeps it from being queued twice
  // while it waits. The slot also lets release null the entry.
  if (b.started_ || b.start_slot_ >= 0) return;
  b.start_slot_ = static_cast<int>(start_queue_.size());
  start_queue_.push_back(&b);
}

void World::run_starts() {
  // Behaviours made by an on_start start in the same pass.
  for (std::size_t i = 0; i < start_queue_.size(); ++i) {
    Behaviour* b = start_queue_[i];
    if (!b) continue;
    b->start_slot_ = -1;
    // A behaviour switched off while waiting loses its place here; its next activation or enabling
    // queues it again.
    if (b->started_ || !b->active_and_enabled()) continue;
    b->started_ = true;
    guarded(*b, "on_start", [&] { b->on_start(); });
  }
  start_queue_.clear();
}

void World::report_failure(Behaviour& b, const char* hook, const std::exception& e) {
  std::string who = b.object_ ? b.object_->path() : std::string("?");
  log_error("GAME", b.type().name + " on '" + who + "' " + hook + ": " + e.what());
}

// ---- frame ----

void World::set_time_scale(float s) {
  assert(s >= 0 && "Need a time scale of zero or more!");
  time_.time_scale = s;
}

// Deliveries, input and on_start come before scaled time moves on, so they see the last frame's
// delta and time, though frame and the unscaled times are already new. Destroys and the scene
// switch wait until hooks and drawing are over, and compact_lists comes last because it shifts
// list indices.
void World::step_frame(float unscaled_dt) {
  assert(unscaled_dt > 0 && "Need a positive frame time!");
  ++time_.frame;
  time_.unscaled_delta = unscaled_dt;
  time_.unscaled_time += unscaled_dt;

  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->deliver(*this);
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->sample_input(*this);
  run_starts();

  time_.delta = unscaled_dt * time_.time_scale;
  time_.time += time_.delta;

  run_physics();
  run_updates();
  run_delayed_calls();
  run_routines();
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->animate(*this);
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->late_animate(*this);
  run_gui();
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->gui(*this);
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->draw(*this);

  flush_destroys();
  if (pending_scene_) run_scene_switch();
  if (lists_dirty_) compact_lists();
}

// Spends scaled time in fixed steps. From an empty accumulator, a delta of 0.05 with 0.02 steps
// runs two and leaves 0.01 for the next frame; step_share then gives 0.5. Inside a step
// time_.delta is the fixed step, and the frame's own value comes back afterwards.
void World::run_physics() {
  time_.fixed_accumulator += time_.delta;
  int steps = 0;
  const float frame_delta = time_.delta;
  // The limit bounds a slow frame: 1 scaled second with 0.02 steps and a limit of 8 covers 0.16,
  // and the 0.84 left over is dropped below.
  while (time_.fixed_accumulator + kTimeEpsilon >= time_.fixed_delta && steps < time_.max_steps_per_frame) {
    time_.fixed_accumulator -= time_.fixed_delta;
    ++steps;
    time_.in_physics_step = true;
    time_.delta = time_.fixed_delta;
    auto& list = lists_[kPhysics];
    for (std::size_t i = 0, n = list.size(); i < n; ++i) {
      Behaviour* b = list[i];
      if (!b || !b->started_ || !b->active_and_enabled()) continue;
      guarded(*b, "on_physics_step", [&] { b->on_physics_step(); });
      // Nulled and not erased, so the other entries keep their indices while the loop runs.
      // compact_lists closes the gap later.
      if (!b->wants_physics_ && list[i] == b) {
        list[i] = nullptr;
        b->list_index_[kPhysics] = -1;
        lists_dirty_ = true;
      }
    }
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->physics_step(*this, time_.fixed_delta);
    time_.in_physics_step = false;
    time_.delta = frame_delta;
  }
  // A frame that fell far behind drops the backlog instead of catching up forever.
  if (steps == time_.max_steps_per_frame && time_.fixed_accumulator > time_.fixed_delta) time_.fixed_accumulator = 0;
}

void World::run_updates() {
  auto& list = lists_[kUpdate];
  for (std::size_t i = 0, n = list.size(); i < n; ++i) {
    Behaviour* b = list[i];
    // A behaviour attached during this frame's hooks has no on_start yet, so it gets no update
    // until the next run_starts has reached it.
    if (!b || !b->started_ || !b->active_and_enabled()) continue;
    guarded(*b, "on_update", [&] { b->on_update(); });
    if (!b->wants_update_ && list[i] == b) {
      list[i] = nullptr;
      b->list_index_[kUpdate] = -1;
      lists_dirty_ = true;
    }
  }
}

void World::run_gui() {
  auto& list = lists_[kGui];
  for (std::size_t i = 0, n = list.size(); i < n; ++i) {
    Behaviour* b = list[i];
    if (!b || !b->started_ || !b->active_and_enabled()) continue;
    guarded(*b, "on_gui", [&] { b->on_gui(); });
    if (!b->wants_gui_ && list[i] == b) {
      list[i] = nullptr;
      b->list_index_[kGui] = -1;
      lists_dirty_ = true;
    }
  }
}

// Closes gaps in one pass and keeps the order: A, null, C becomes A, C, and C's list_index_ goes
// from 2 to 1. Since indices shift, it must not run inside a loop over lists_.
void World::compact_lists() {
  for (int l = 0; l < 3; ++l) {
    auto& list = lists_[l];
    std::size_t w = 0;
    for (std::size_t r = 0; r < list.size(); ++r) {
      if (!list[r]) continue;
      list[r]->list_index_[l] = static_cast<int>(w);
      list[w++] = list[r];
    }
    list.resize(w);
  }
  lists_dirty_ = false;
}

// ---- delayed calls ----

void World::call_later(Behaviour& target, const OperationInfo& op, OpArg arg, float delay) {
  DelayedCall c{time_.time + std::max(0.0f, delay),
                next_delayed_seq_++,
                time_.frame,
                target.object().id(),
                &target,
                &op,
                std::move(arg)};
  // Sorted by due time, which lets run_delayed_calls take its batch from the front; seq keeps
  // calls due together in the order they were made.
  auto pos = std::upper_bound(delayed_.begin(), delayed_.end(), c, [](const DelayedCall& a, const DelayedCall& b) {
    return a.due < b.due || (a.due == b.due && a.seq < b.seq);
  });
  delayed_.insert(pos, std::move(c));
}

void World::run_delayed_calls() {
  std::size_t n = 0;
  while (n < delayed_.size() && delayed_[n].due <= time_.time + kTimeEpsilon) ++n;
  if (n == 0) return;
  // The batch is moved out first, since an invoked call may use call_later and change delayed_. A
  // call with delay 0 made from here therefore runs next frame.
  std::vector<DelayedCall> due(std::make_move_iterator(delayed_.begin()),
                               std::make_move_iterator(delayed_.begin() + static_cast<std::ptrdiff_t>(n)));
  delayed_.erase(delayed_.begin(), delayed_.begin() + static_cast<std::ptrdiff_t>(n));
  for (DelayedCall& c : due) {
    // A call on a destroyed target is skipped; an inactive one still runs.
    SceneObject* o = resolve(c.object);
    // The object is checked first: once it is released c.target would dangle, so the pointer is
    // read only after the id has resolved.
    if (!o || o->destroy_pending_ || c.target->destroyed_) continue;
    guarded(*c.target, c.op->name.c_str(), [&] { c.op->invoke(*c.target, c.arg); });
  }
}

// ---- routines ----

RoutineHandle World::start_routine(Behaviour& owner, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return {};
  if (!owner.object_ || !owner.object_->active_in_hierarchy_ || owner.object_->destroy_pending_) {
    log_error("ROUTINE", owner.type().name + " on '" + (owner.object_ ? owner.object_->path() : "?") +
                             "': can't start a routine while the object is inactive");
    h.destroy();
    return {};
  }
  h.promise().world = this;
  std::uint64_t id = next_routine_id_++;
  routines_.push_back({id, h, &owner, owner.object_->id()});
  ++owner.routine_count_;
  // Runs the routine up to its first wait before the caller gets the handle. If it ends without
  // waiting, routine_running is already false for that handle.
  resume(routines_.back());
  return {id};
}

void World::resume(RoutineEntry& entry) {
  // Copied out before resuming, as entry lies inside routines_, which a nested start_routine can
  // reallocate.
  std::uint64_t id = entry.id;
  Routine::Handle h = entry.handle;
  Behaviour* owner = entry.owner;
  h.promise().kind = WaitKind::None;
  h.resume();
  if (!h.done()) return;
  if (h.promise().error) {
    try {
      std::rethrow_exception(h.promise().error);
    } catch (const std::exception& e) {
      report_failure(*owner, "routine", e);
    } catch (...) {
      log_error("GAME", owner->type().name + " on '" + owner->object_->path() + "' routine: unknown exception");
    }
  }
  // The vector may have grown while the routine ran.
  for (RoutineEntry& e : routines_)
    if (e.id == id && !e.dead) {
      // Only marked, because run_routines may be looping over the entries; it frees the coroutine
      // later. A routine that stopped itself is dead already, and its count must not drop twice.
      e.dead = true;
      --owner->routine_count_;
      break;
    }
}

// A routine may stop itself, and a running coroutine must not be destroyed, so its frame is left
// for run_routines. An unknown or finished id does nothing.
void World::stop_routine(RoutineHandle h) {
  for (RoutineEntry& e : routines_)
    if (e.id == h.id && !e.dead) {
      e.dead = true;
      --e.owner->routine_count_;
      return;
    }
}

bool World::routine_running(RoutineHandle h) const {
  for (const RoutineEntry& e : routines_)
    if (e.id == h.id) return !e.dead;
  return false;
}

void World::stop_routines_of(Behaviour& owner) {
  if (owner.routine_count_ == 0) return;
  for (RoutineEntry& e : routines_)
    if (e.owner == &owner && !e.dead) {
      e.dead = true;
      --owner.routine_count_;
    }
}

void World::run_routines() {
  in_routine_step_ = true;
  const std::uint64_t frame = time_.frame;
  for (std::size_t i = 0, n = routines_.size(); i < n; ++i) {
    RoutineEntry& e = routines_[i];
    if (e.dead) continue;
    SceneObject* o = resolve(e.owner_object);
    if (!o || !o->active_in_hierarchy_ || o->destroy_pending_) {
      e.dead = true;
      --e.owner->routine_count_;
      continue;
    }
    auto& p = e.handle.promise();
    if (p.wait_frame >= frame) continue;  // began waiting in this frame
    bool due = false;
    switch (p.kind) {
      case WaitKind::Seconds: due = time_.time + kTimeEpsilon >= p.due; break;
      case WaitKind::Frame: due = true; break;
      case WaitKind::Until: due = p.until(); break;
      case WaitKind::None: due = true; break;
    }
    // Indexed afresh, as an until condition may have started a routine and moved the entry that e
    // refers to.
    if (due) resume(routines_[i]);
  }
  in_routine_step_ = false;
  // Finished and stopped routines go now, outside any resume.
  std::size_t w = 0;
  for (std::size_t r = 0; r < routines_.size(); ++r) {
    if (routines_[r].dead) {
      routines_[r].handle.destroy();
      continue;
    }
    if (w != r) routines_[w] = routines_[r];
    ++w;
  }
  routines_.resize(w);
}

// ---- destroying ----

void World::flush_destroys() {
  // Hooks may destroy more objects, so the queue is swapped out and the loop repeats until nothing
  // new comes in. An object already released with its parent no longer resolves and is skipped.
  while (!destroy_queue_.empty()) {
    std::vector<ObjectId> queue;
    queue.swap(destroy_queue_);
    for (ObjectId id : queue)
      if (SceneObject* o = resolve(id)) destroy_now(*o);
  }
}

// Goes in stages: on_disable from the top down, on_destroy from the bottom up, then unlinking from
// the parent or roots_, then release. No object is freed before the whole subtree has had its
// hooks.
void World::destroy_now(SceneObject& obj) {
  // The whole subtree, parents first. It stays whole while its hooks run, so a
  // behaviour switched off by its object's end can still reach its children.
  std::vector<SceneObject*> subtree;
  std::function<void(SceneObject&)> collect = [&](SceneObject& o) {
    if (o.gone_) return;
    o.destroy_pending_ = true;
    o.gone_ = true;
    subtree.push_back(&o);
    for (SceneObject* c : o.transform_.children_) collect(*c);
  };
  collect(obj);
  for (SceneObject* o : subtree)
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Behaviour& b = *o->components_[i];
      if (o->awake_ && o->active_in_hierarchy_ && b.created_ && b.enabled_)
        guarded(b, "on_disable", [&] { b.on_disable(); });
      stop_routines_of(b);
    }
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it)
    for (std::size_t i = 0; i < (*it)->components_.size(); ++i) {
      Behaviour& b = *(*it)->components_[i];
      if (b.created_) guarded(b, "on_destroy", [&] { b.on_destroy(); });
      b.destroyed_ = true;
    }
  if (SceneObject* p = obj.transform_.parent_) {
    auto& ch = p->transform_.children_;
    ch.erase(std::remove(ch.begin(), ch.end(), &obj), ch.end());
    obj.transform_.parent_ = nullptr;
  } else if (!bulk_destroy_) {
    roots_.erase(std::remove(roots_.begin(), roots_.end(), &obj), roots_.end());
  }
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    if (bulk_destroy_) graveyard_.push_back(*it);
    else release(**it);
  }
}

// In bulk mode destroy_now leaves roots_ alone and puts objects in graveyard_. One root's
// on_destroy can thus still reach another root's objects, and roots_ is swept once instead of
// searched for each root.
void World::destroy_roots(const std::vector<ObjectId>& ids) {
  bulk_destroy_ = true;
  for (ObjectId id : ids)
    if (SceneObject* r = resolve(id); r && !r->gone_) destroy_now(*r);
  bulk_destroy_ = false;
  roots_.erase(std::remove_if(roots_.begin(), roots_.end(), [](SceneObject* r) { return r->destroy_pending_; }),
               roots_.end());
  std::vector<SceneObject*> dead;
  dead.swap(graveyard_);
  for (SceneObject* o : dead) release(*o);
}

// Clears the object's entries in lists_ and start_queue_ before freeing it, so later passes find
// null and not a dangling pointer. The new generation then ends old ids before the slot is offered
// again.
void World::release(SceneObject& obj) {
  ++structure_version_;
  for (auto& c : obj.components_) {
    Behaviour& b = *c;
    for (int l = 0; l < 3; ++l)
      if (b.list_index_[l] >= 0) {
        lists_[l][static_cast<std::size_t>(b.list_index_[l])] = nullptr;
        b.list_index_[l] = -1;
        lists_dirty_ = true;
      }
    if (b.start_slot_ >= 0) start_queue_[static_cast<std::size_t>(b.start_slot_)] = nullptr;
    stop_routines_of(b);  // only a behaviour that still has routines walks them
  }
  // Routine entries of this object may still name its behaviours; they are dead and never resumed.
  Slot& slot = slots_[obj.id_.index];
  std::uint32_t index = obj.id_.index;
  slot.object.reset();
  ++slot.generation;
  free_slots_.push_back(index);
}

// ---- systems ----

void World::add_system(FrameSystem* system) {
  // Adding a system twice would call it twice in each phase. The order of adding is the order of
  // calls.
  if (std::find(systems_.begin(), systems_.end(), system) == systems_.end()) systems_.push_back(system);
}

void World::remove_system(FrameSystem* system) {
  systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

PrefStore& World::prefs() {
  assert(prefs_ && "No preference store: call World::set_prefs first!");
  return *prefs_;
}

// ---- events ----

template <class Hook>
void World::dispatch_event(SceneObject& self, Hook hook, const char* name) {
  // Checks activity but not started_, so an event can reach a behaviour before its on_start.
  for (std::size_t i = 0; i < self.components_.size(); ++i) {
    Behaviour& b = *self.components_[i];
    if (!b.active_and_enabled()) continue;
    guarded(b, name, [&] { hook(b); });
  }
}

void World::send_trigger_enter(SceneObject& self, SceneObject& other) {
  dispatch_event(
      self, [&](Behaviour& b) { b.on_trigger_enter(other); }, "on_trigger_enter");
}
void World::send_trigger_exit(SceneObject& self, SceneObject& other) {
  dispatch_event(
      self, [&](Behaviour& b) { b.on_trigger_exit(other); }, "on_trigger_exit");
}
void World::send_collision_enter(SceneObject& self, SceneObject& other) {
  dispatch_event(
      self, [&](Behaviour& b) { b.on_collision_enter(other); }, "on_collision_enter");
}

// ---- scenes ----

void World::request_scene(SceneRequest request) { pending_scene_ = std::make_unique<SceneRequest>(std::move(request)); }

// Switches now and not at the end of the frame, replacing a request still pending. False means
// there is no loader or the build failed.
bool World::load_scene(SceneRequest request) {
  request_scene(std::move(request));
  return run_scene_switch();
}

// Builds the new scene beside the old one, so a failed build leaves the old one running. The old
// roots go before awaken, so the new scene's first hooks run with its name and index already set.
bool World::run_scene_switch() {
  if (!pending_scene_) return false;
  SceneRequest req = std::move(*pending_scene_);
  // Cleared before the build, so a failed request isn't tried again each frame, and a request made
  // by a hook during the switch stays pending.
  pending_scene_.reset();
  if (!loader_) {
    log_error("SCENE", "no scene loader: can't load '" + req.name + "'");
    return false;
  }
  // Listed before the build, so that roots the loader adds aren't taken for old ones.
  std::vector<SceneObject*> old_roots;
  for (SceneObject* r : roots_)
    if (!r->kept_) old_roots.push_back(r);
  BuiltScene built;
  if (!loader_->build(*this, req, built)) return false;  // the old scene goes on
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->scene_unloading(*this);
  std::vector<ObjectId> ids;
  ids.reserve(old_roots.size());
  for (SceneObject* r : old_roots) ids.push_back(r->id());
  destroy_roots(ids);
  // Hooks of the old scene may have queued other objects, such as kept ones; these go before the
  // new scene wakes.
  flush_destroys();
  set_current_scene(built.index, built.name);
  awaken(built.roots);
  if (lists_dirty_) compact_lists();
  return true;
}

}  // namespace furrow
