// The Bullet side of the physics facility. Components queue themselves when they
// come alive; each physics step first brings Bullet in line with the scene (new
// and removed parts, teleports, settings, joints), then simulates one fixed step,
// writes body poses back and turns Bullet's contact manifolds, and the overlaps
// found for trigger volumes, into events.
//
// NOTE: where the time of a step goes, and what is kept from it.
//  - A trigger volume needs to know that a body overlaps it, not where they touch:
//    its pairs are tested for overlap by the pair callback below (bounds from the
//    broadphase, then one exact or convex test) and never get Bullet's contact
//    manifolds or pair algorithms.
//  - Colliders of their own (static ones and triggers riding on bodies) are entered
//    into Bullet's broadphase only, not into its list of collision objects: Bullet
//    walks that list several times a step (bounds, activation, islands), and a
//    level's hundreds of still colliders would be walked for nothing.
//  - The solver runs kSolverIterations: the game's stacks are a crate or two high
//    and its joints hitch one implement, which that many settle.
//  - Wheels on rays are Bullet's raycast vehicle with rays of our own (Bullet's
//    take only rigid bodies for ground, and our static colliders are not); a
//    sleeping body's wheels cast no rays.
//  - A dynamic body that has rested for a while sleeps until something touches it,
//    game code moves or pushes it, or a static collider comes, goes or moves; its
//    touching pairs are kept as they were while it sleeps.
#include "platform/physics/Physics.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"

namespace furrow {

template <>
struct EnumTraits<ColliderShape> {
  static const EnumTable& table() {
    static const EnumTable t{"ColliderShape", {{"Box", 0}, {"Sphere", 1}, {"Capsule", 2}}};
    return t;
  }
};
template <>
struct EnumTraits<Constraint> {
  static const EnumTable& table() {
    static const EnumTable t{"Constraint",
                             {{"None", 0},
                              {"FreezePositionX", 1},
                              {"FreezePositionY", 2},
                              {"FreezePositionZ", 4},
                              {"FreezeRotationX", 8},
                              {"FreezeRotationY", 16},
                              {"FreezeRotationZ", 32},
                              {"FreezeRotationXZ", 40},
                              {"FreezePosition", 7},
                              {"FreezeRotation", 56},
                              {"FreezeAll", 63}}};
    return t;
  }
};
template <>
struct EnumTraits<JointMotion> {
  static const EnumTable& table() {
    static const EnumTable t{"JointMotion", {{"Locked", 0}, {"Free", 1}}};
    return t;
  }
};

namespace {

enum class Life { Off, Pending, Live };

// Broadphase groups: static colliders only ever meet bodies (and what rides on them).
constexpr int kStaticGroup = 1;
constexpr int kBodyGroup = 2;
// What a Bullet object's user pointer is.
constexpr int kColliderObject = 1;
constexpr int kBodyObject = 2;
// Rows of the constraint solver per step (Bullet's default is 10).
constexpr int kSolverIterations = 4;
// A trigger pair that overlapped stays touching until it is this far apart (Bullet
// keeps the contact points of solid pairs over the same distance).
constexpr float kTriggerKeepDistance = 0.02f;

btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Vec3 vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quat quat(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
Vec3 abs3(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

btTransform pose_of(const SceneObject& o) {
  const Transform& t = o.transform();
  return btTransform(bt(t.rotation()), bt(t.position()));
}

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 29);
}

// A fingerprint of the poses from `obj` up to (not including) `stop`: it changes
// whenever game code sets any of them or re-parents one of those objects.
std::uint64_t chain_print(const SceneObject& obj, const SceneObject* stop) {
  std::uint64_t h = 0x2545F4914F6CDD1Dull;
  for (const SceneObject* o = &obj; o && o != stop; o = o->parent()) {
    h = mix(h, reinterpret_cast<std::uintptr_t>(o));
    h = mix(h, o->transform().change_count());
  }
  return h;
}

int depth_of(const SceneObject& obj) {
  int d = 0;
  for (const SceneObject* p = obj.parent(); p; p = p->parent()) ++d;
  return d;
}

btVector3 factors(Constraint c, bool rotation) {
  auto axis = [&](Constraint pos, Constraint rot) { return has_flag(c, rotation ? rot : pos) ? 0.0f : 1.0f; };
  return {axis(Constraint::FreezePositionX, Constraint::FreezeRotationX),
          axis(Constraint::FreezePositionY, Constraint::FreezeRotationY),
          axis(Constraint::FreezePositionZ, Constraint::FreezeRotationZ)};
}

// A kinematic body's pose as game code sets it; Bullet reads it at the start of a step.
struct KinematicMotion final : btMotionState {
  btTransform pose = btTransform::getIdentity();
  void getWorldTransform(btTransform& t) const override { t = pose; }
  void setWorldTransform(const btTransform&) override {}
};

// Colliders of one body never pair with each other; otherwise the group masks decide.
struct PairFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
        !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
      return false;
    int owner_a = static_cast<const btCollisionObject*>(a->m_clientObject)->getUserIndex2();
    int owner_b = static_cast<const btCollisionObject*>(b->m_clientObject)->getUserIndex2();
    return owner_a == 0 || owner_a != owner_b;
  }
};

// A touching pair of colliders, keyed by the colliders' serials (low, high).
struct Contact {
  std::uint64_t lo = 0, hi = 0;
  std::uint32_t slot_lo = 0, slot_hi = 0;
  bool penetrating = false;
  bool trigger = false;
  bool operator<(const Contact& o) const { return lo < o.lo || (lo == o.lo && hi < o.hi); }
  bool same_pair(const Contact& o) const { return lo == o.lo && hi == o.hi; }
};

// How far apart two boxes are along the axis that separates them best (negative:
// they overlap), on the fifteen axes of the separating-axis test. Boxes are given
// by their pose and half extents. It stops at the first axis that puts them
// `enough` apart, and then says only that they are at least that far.
float box_box_separation(const btTransform& a, const btVector3& ea, const btTransform& b, const btVector3& eb,
                         float enough) {
  const btMatrix3x3& ra = a.getBasis();
  const btMatrix3x3& rb = b.getBasis();
  // B's axes and centre in A's frame.
  float r[3][3], abs_r[3][3], t[3];
  const btVector3 d = b.getOrigin() - a.getOrigin();
  for (int i = 0; i < 3; ++i) {
    const btVector3 ai = ra.getColumn(i);
    for (int k = 0; k < 3; ++k) {
      r[i][k] = ai.dot(rb.getColumn(k));
      abs_r[i][k] = std::fabs(r[i][k]) + 1e-6f;
    }
    t[i] = d.dot(ai);
  }
  float worst = -1e30f;
  auto gap = [&](float distance, float extent_a, float extent_b, float length) {
    worst = std::max(worst, (std::fabs(distance) - extent_a - extent_b) / length);
    return worst >= enough;
  };
  for (int i = 0; i < 3; ++i)
    if (gap(t[i], ea[i], eb[0] * abs_r[i][0] + eb[1] * abs_r[i][1] + eb[2] * abs_r[i][2], 1.0f)) return worst;
  for (int k = 0; k < 3; ++k)
    if (gap(t[0] * r[0][k] + t[1] * r[1][k] + t[2] * r[2][k],
            ea[0] * abs_r[0][k] + ea[1] * abs_r[1][k] + ea[2] * abs_r[2][k], eb[k], 1.0f))
      return worst;
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int k = 0; k < 3; ++k) {
      const int k1 = (k + 1) % 3, k2 = (k + 2) % 3;
      const float length = std::sqrt(std::max(0.0f, 1.0f - r[i][k] * r[i][k]));
      if (length < 1e-3f) continue;  // parallel edges: the face axes have said it all
      if (gap(t[i2] * r[i1][k] - t[i1] * r[i2][k], ea[i1] * abs_r[i2][k] + ea[i2] * abs_r[i1][k],
              eb[k1] * abs_r[i][k2] + eb[k2] * abs_r[i][k1], length))
        return worst;
    }
  }
  return worst;
}

// How far apart two convex shapes are (negative or zero: they overlap); past
// `enough`, only that they are at least that far.
float separation(const btCollisionShape& a, const btTransform& ta, const btCollisionShape& b, const btTransform& tb,
                 float enough) {
  if (a.getShapeType() == BOX_SHAPE_PROXYTYPE && b.getShapeType() == BOX_SHAPE_PROXYTYPE)
    return box_box_separation(ta, static_cast<const btBoxShape&>(a).getHalfExtentsWithMargin(), tb,
                              static_cast<const btBoxShape&>(b).getHalfExtentsWithMargin(), enough);
  // The rest by GJK, on the shapes' cores: the margins (a sphere's and a capsule's
  // radius, a box's rounding) are taken off the distance it finds.
  const auto& ca = static_cast<const btConvexShape&>(a);
  const auto& cb = static_cast<const btConvexShape&>(b);
  btGjkEpaSolver2::sResults r;
  if (!btGjkEpaSolver2::Distance(&ca, ta, &cb, tb, tb.getOrigin() - ta.getOrigin(), r)) return -1.0f;
  return r.distance - ca.getMargin() - cb.getMargin();
}

template <class C>
typename C::Impl& impl_of(C& comp, typename C::Impl*& slot) {
  if (!slot) {
    slot = new typename C::Impl;
    slot->owner = &comp;
  }
  return *slot;
}

}  // namespace

// The wheels' rays meet static colliders (plain objects kept in the broadphase, which is walked here) and
// kinematic bodies; never trigger volumes, the wheels' own body or other dynamic bodies. A box (the ground, most
// ramps and platforms) is met by a slab test in its own frame; other shapes by Bullet's test of a ray and a shape.
struct GroundRays final : btVehicleRaycaster {
  btBroadphaseInterface* broadphase = nullptr;
  const btCollisionObject* self = nullptr;

  struct Walk final : btBroadphaseRayCallback {
    btVector3 from, to;
    const btCollisionObject* self = nullptr;
    const btCollisionObject* best = nullptr;
    btScalar fraction = 1;
    btVector3 normal{0, 1, 0};

    Walk(const btVector3& a, const btVector3& b) : from(a), to(b) {
      const btVector3 dir = (b - a).normalized();
      for (int i = 0; i < 3; ++i) {
        m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
        m_signs[i] = m_rayDirectionInverse[i] < 0;
      }
      m_lambda_max = dir.dot(b - a);
    }

    bool process(const btBroadphaseProxy* proxy) override {
      const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (o == self || !o->hasContactResponse() || !o->isStaticOrKinematicObject()) return true;
      const btCollisionShape* shape = o->getCollisionShape();
      const btTransform& pose = o->getWorldTransform();
      if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        const btTransform to_local = pose.inverse();
        btScalar param = fraction;
        btVector3 n(0, 0, 0);
        // A ray starting inside the box (no normal) does not meet it.
        if (btRayAabb(to_local * from, to_local * to, -half, half, param, n) && !n.isZero() && param < fraction) {
          fraction = param;
          normal = pose.getBasis() * -n;  // btRayAabb gives the face's inward normal
          best = o;
        }
        return true;
      }
      btCollisionWorld::ClosestRayResultCallback hit(from, to);
      hit.m_closestHitFraction = fraction;
      btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                      btTransform(btQuaternion::getIdentity(), to), const_cast<btCollisionObject*>(o),
                                      shape, pose, hit);
      if (hit.hasHit() && hit.m_closestHitFraction < fraction) {
        fraction = hit.m_closestHitFraction;
        normal = hit.m_hitNormalWorld.normalized();
        best = o;
      }
      return true;
    }
  };

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    Walk walk(from, to);
    walk.self = self;
    broadphase->rayTest(from, to, walk);
    if (!walk.best) return nullptr;
    result.m_hitPointInWorld = from.lerp(to, walk.fraction);
    result.m_hitNormalInWorld = walk.normal;
    result.m_distFraction = walk.fraction;
    return const_cast<btCollisionObject*>(walk.best);
  }
};

// Bullet's raycast vehicle, idle while its body sleeps.
struct RayVehicle final : btRaycastVehicle {
  using btRaycastVehicle::btRaycastVehicle;
  void updateAction(btCollisionWorld* world, btScalar dt) override {
    if (getRigidBody()->isActive()) btRaycastVehicle::updateAction(world, dt);
  }
};

// A body's wheels: what game code set, and Bullet's vehicle while the body is simulated.
struct BodyWheels {
  std::vector<WheelPlacement> placements;
  WheelTuning tuning;
  float engine = 0, brake = 0, steering = 0;
  bool dirty = true;  // the wheels changed: the vehicle is built anew
  GroundRays rays;
  std::unique_ptr<RayVehicle> vehicle;
  btTransform built_frame = btTransform::getIdentity();
};

struct RigidBody::Impl {
  RigidBody* owner = nullptr;
  PhysicsWorld::Impl* world = nullptr;
  Life life = Life::Off;
  int id = 0;  // owner id for the pair filter
  std::unique_ptr<btRigidBody> body;
  // NOTE: a body with one solid collider uses that shape itself, its Bullet frame
  // sitting at the collider (`frame`, from the object's pose); only bodies with
  // several solid colliders use the compound, whose pair algorithms allocate a
  // little each time the body meets something new.
  btCompoundShape compound{true, 0};
  btTransform frame = btTransform::getIdentity();
  KinematicMotion motion;                 // Bullet frame, kinematic bodies only
  std::vector<Collider::Impl*> solids;    // in the compound's child order
  std::vector<Collider::Impl*> triggers;  // riding on this body
  bool in_bullet = false;
  bool shape_dirty = true;
  bool built_kinematic = false;
  const btCollisionShape* built_shape = nullptr;
  float applied_mass = 0;
  bool applied_gravity = true;
  Constraint applied_constraints = Constraint::None;
  btTransform written = btTransform::getIdentity();  // the Bullet pose last written to the transform
  // For drawing between steps, Bullet poses: where the last step began and ended, with their rotations.
  btTransform step_start = btTransform::getIdentity(), step_end = btTransform::getIdentity();
  Quat start_turn{}, end_turn{};
  bool stepped = false;  // the body has had a step (its object is a drawn source)
  bool moved = false;    // the last step moved it
  bool shifted = false;  // its object's drawn shift is not nothing
  std::uint64_t print = 0;
  int depth = 0;
  // Kept while not simulated, and the requests for the coming step.
  Vec3 velocity{}, angular{};
  Vec3 force{}, torque{};
  bool move_pos = false, move_rot = false;
  Vec3 target_pos{};
  Quat target_rot{};
  std::unique_ptr<BodyWheels> wheels;
};

struct Collider::Impl {
  Collider* owner = nullptr;
  PhysicsWorld::Impl* world = nullptr;
  Life life = Life::Off;
  std::uint32_t slot = 0;
  std::uint64_t serial = 0;         // identity of this life: contacts are keyed by it
  RigidBody::Impl* body = nullptr;  // nullptr: static
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // static colliders and riding triggers
  bool in_bullet = false;
  btTransform local = btTransform::getIdentity();   // the shape's pose in its object (center)
  btTransform offset = btTransform::getIdentity();  // the shape's pose relative to its body
  bool trigger = false;
  Vec3 scale{};
  std::uint64_t print = 0;
};

struct ConfigurableJoint::Impl {
  ConfigurableJoint* owner = nullptr;
  PhysicsWorld::Impl* world = nullptr;
  Life life = Life::Off;
  std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
  RigidBody::Impl* a = nullptr;  // this object's body, as connected
  RigidBody::Impl* b = nullptr;  // the connected body, as connected
  bool warned = false;
};

// Bullet fills its pools of contact manifolds and pair algorithms when the world is
// made (4,096 each by default: 4 MB of memory touched before the first frame, even
// by the menus, which have no bodies). A farm level uses a few hundred; past the
// pool Bullet takes more from the heap.
namespace {
btDefaultCollisionConstructionInfo pool_sizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 256;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  return info;
}
}  // namespace

// Bullet's world without continuous collision, which no body of the game asks for:
// Bullet would still integrate every body ahead twice a step to find out (for
// predicted contacts and for bounds that cover the predicted pose), and apply its
// own damping, which is always zero here (drag is ours, see apply_requests).
struct DynamicsWorld final : btDiscreteDynamicsWorld {
  DynamicsWorld(btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s, btCollisionConfiguration* c)
      : btDiscreteDynamicsWorld(d, b, s, c) {
    getDispatchInfo().m_useContinuous = false;
  }

 protected:
  void predictUnconstraintMotion(btScalar) override {}
  void createPredictiveContacts(btScalar) override {}
};

// Bullet's dispatcher, knowing the world whose trigger pairs it hands over.
struct Dispatcher final : btCollisionDispatcher {
  using btCollisionDispatcher::btCollisionDispatcher;
  PhysicsWorld::Impl* owner = nullptr;
};

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config{pool_sizes()};
  Dispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  DynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;
  btSphereShape placeholder{0.05f};  // the shape of a body without solid colliders (it pairs with nothing)

  World* world = nullptr;
  std::vector<RigidBody::Impl*> bodies;  // live, parents before children
  bool order_dirty = false;
  std::vector<Collider::Impl*> slots;  // live colliders by slot
  std::vector<std::uint32_t> free_slots;
  std::size_t live_colliders = 0;
  std::vector<ConfigurableJoint::Impl*> joints;
  std::vector<RigidBody::Impl*> pending_bodies;
  std::vector<Collider::Impl*> pending_colliders;
  std::vector<ConfigurableJoint::Impl*> pending_joints;
  std::vector<ObjectId> new_body_objects;                        // subtrees whose colliders may now ride on a new body
  std::vector<std::pair<std::uint32_t, std::uint64_t>> recheck;  // (slot, serial) of colliders that lost their body
  std::vector<Contact> current, previous, touching, leaves, enters;
  std::vector<Contact> trigger_pairs;  // this step's overlaps of trigger volumes, as the pair callback found them
  bool wake_sleepers = false;          // a static collider came, went or moved: resting bodies look again
  std::uint64_t next_serial = 1;
  int next_body_id = 1;
  int static_leaves = 0;                         // of the broadphase's static tree at its last rebuild
  std::uint64_t seen_poses = ~std::uint64_t{0};  // the world's pose version after the last step

  Impl() {
    dynamics.setGravity(btVector3(0, -9.81f, 0));
    dynamics.getPairCache()->setOverlapFilterCallback(&filter);
    dispatcher.owner = this;
    dispatcher.setNearCallback(&near_pair);
    dynamics.getSolverInfo().m_numIterations = kSolverIterations;
    // Static colliders sleep; only active objects need their bounds refreshed.
    dynamics.setForceUpdateAllAabbs(false);
    // A moving body's bounds are stretched ahead of it by half its size, so it
    // is re-filed in the broadphase's tree (and paired anew) less often.
    broadphase.m_prediction = 1.0f;
  }
  ~Impl() { release_all(); }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // --- joining and leaving ---
  void enqueue(RigidBody::Impl& b) {
    if (b.life != Life::Off) return;
    b.world = this;
    b.life = Life::Pending;
    pending_bodies.push_back(&b);
  }
  void enqueue(Collider::Impl& c) {
    if (c.life != Life::Off) return;
    c.world = this;
    c.life = Life::Pending;
    pending_colliders.push_back(&c);
  }
  void enqueue(ConfigurableJoint::Impl& j) {
    if (j.life != Life::Off) return;
    j.world = this;
    j.life = Life::Pending;
    j.warned = false;
    pending_joints.push_back(&j);
  }

  void remove(RigidBody::Impl& b) {
    if (b.life == Life::Pending) std::erase(pending_bodies, &b);
    if (b.life == Life::Live) {
      for (ConfigurableJoint::Impl* j : joints)
        if (j->a == &b || j->b == &b) disconnect(*j);
      drop_vehicle(b);
      if (b.in_bullet) dynamics.removeRigidBody(b.body.get());
      b.in_bullet = false;
      for (auto* list : {&b.solids, &b.triggers})
        for (Collider::Impl* c : *list) {
          take_out(*c);
          c->body = nullptr;
          recheck.emplace_back(c->slot, c->serial);
        }
      b.solids.clear();
      b.triggers.clear();
      while (b.compound.getNumChildShapes() > 0) b.compound.removeChildShapeByIndex(b.compound.getNumChildShapes() - 1);
      b.body.reset();
      std::erase(bodies, &b);
      b.stepped = b.moved = b.shifted = false;
      b.owner->object().transform().clear_drawn_shift();
    }
    b.life = Life::Off;
    b.world = nullptr;
    b.velocity = b.angular = b.force = b.torque = {};
    b.move_pos = b.move_rot = false;
  }

  void remove(Collider::Impl& c) {
    if (c.life == Life::Pending) std::erase(pending_colliders, &c);
    if (c.life == Life::Live) {
      detach(c);
      slots[c.slot] = nullptr;
      free_slots.push_back(c.slot);
      --live_colliders;
      c.object.reset();
      c.shape.reset();
    }
    c.life = Life::Off;
    c.world = nullptr;
    c.serial = 0;
  }

  void remove(ConfigurableJoint::Impl& j) {
    if (j.life == Life::Pending) std::erase(pending_joints, &j);
    if (j.life == Life::Live) {
      disconnect(j);
      std::erase(joints, &j);
    }
    j.life = Life::Off;
    j.world = nullptr;
  }

  void release_all() {
    while (!joints.empty()) remove(*joints.back());
    while (!pending_joints.empty()) remove(*pending_joints.back());
    for (Collider::Impl* c : std::vector<Collider::Impl*>(slots))
      if (c) remove(*c);
    while (!pending_colliders.empty()) remove(*pending_colliders.back());
    while (!bodies.empty()) remove(*bodies.back());
    while (!pending_bodies.empty()) remove(*pending_bodies.back());
    recheck.clear();
    new_body_objects.clear();
    previous.clear();
  }

  // --- shapes and Bullet objects ---
  static std::string where(const Behaviour& b) { return b.type().name + " on '" + b.object().path() + "'"; }

  std::unique_ptr<btCollisionShape> make_shape(const Collider& col, Vec3 scale) {
    auto positive = [&](float v, const char* what) {
      if (v > 0 && std::isfinite(v)) return v;
      log_error("PHYSICS", where(col) + ": " + what + " must be positive, got " + std::to_string(v) + "; using 0.01");
      return 0.01f;
    };
    // An object scaled to nothing still gets a (tiny) shape.
    auto scaled = [](float v, float by) { return std::max(v * by, 1e-3f); };
    switch (col.shape) {
      case ColliderShape::Sphere:
        return std::make_unique<btSphereShape>(
            scaled(positive(col.radius, "radius"), std::max({scale.x, scale.y, scale.z})));
      case ColliderShape::Capsule: {
        float r = scaled(positive(col.radius, "radius"), std::max(scale.x, scale.z));
        float h = scaled(positive(col.height, "height"), scale.y);
        return std::make_unique<btCapsuleShape>(r, std::max(0.0f, h - 2 * r));
      }
      case ColliderShape::Box:
      default: {
        Vec3 half{scaled(positive(col.size.x, "box size x"), scale.x) * 0.5f,
                  scaled(positive(col.size.y, "box size y"), scale.y) * 0.5f,
                  scaled(positive(col.size.z, "box size z"), scale.z) * 0.5f};
        auto box = std::make_unique<btBoxShape>(bt(half));
        box->setMargin(std::min(0.04f, 0.5f * std::min({half.x, half.y, half.z})));
        return box;
      }
    }
  }

  // Takes a body out of the world until its next rebuild, keeping its motion.
  void take_out(RigidBody::Impl& b) {
    drop_vehicle(b);
    b.velocity = vec(b.body->getLinearVelocity());
    b.angular = vec(b.body->getAngularVelocity());
    dynamics.removeRigidBody(b.body.get());
    b.body->setCollisionShape(&placeholder);
    b.in_bullet = false;
    b.built_shape = nullptr;
    b.shape_dirty = true;
  }

  // The pose of the body's object, from Bullet's pose of the body.
  static btTransform object_pose(const RigidBody::Impl& b) {
    return (b.built_kinematic ? b.motion.pose : b.body->getWorldTransform()) * b.frame.inverse();
  }

  // Takes a collider's own Bullet object out of the world.
  void take_out(Collider::Impl& c) {
    if (c.in_bullet) {
      wake_sleepers = true;
      btBroadphaseProxy* proxy = c.object->getBroadphaseHandle();
      broadphase.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &dispatcher);
      broadphase.destroyProxy(proxy, &dispatcher);
      c.object->setBroadphaseHandle(nullptr);
    }
    c.in_bullet = false;
  }

  // A collider object's bounds, widened as Bullet widens those of its own objects.
  static void bounds_of(const btCollisionObject& o, btVector3& lo, btVector3& hi) {
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    lo -= threshold;
    hi += threshold;
  }

  // Collider objects live in the broadphase only (see the note at the top).
  void put_in_broadphase(btCollisionObject& o, int group, int mask) {
    wake_sleepers = true;
    btVector3 lo, hi;
    bounds_of(o, lo, hi);
    o.setBroadphaseHandle(
        broadphase.createProxy(lo, hi, o.getCollisionShape()->getShapeType(), &o, group, mask, &dispatcher));
  }

  void update_bounds(btCollisionObject& o) {
    btVector3 lo, hi;
    bounds_of(o, lo, hi);
    broadphase.setAabb(o.getBroadphaseHandle(), lo, hi, &dispatcher);
  }

  // The compound child holding this collider's shape, or -1 (not built into it yet).
  static int child_index(RigidBody::Impl& b, const Collider::Impl& c) {
    for (int k = 0, n = b.compound.getNumChildShapes(); k < n; ++k)
      if (b.compound.getChildShape(k) == c.shape.get()) return k;
    return -1;
  }

  void detach(Collider::Impl& c) {
    take_out(c);
    if (RigidBody::Impl* b = c.body) {
      if (c.trigger) {
        std::erase(b->triggers, &c);
      } else {
        // Neither the body nor its compound may hold a freed shape.
        if (b->in_bullet && b->body->getCollisionShape() == c.shape.get()) take_out(*b);
        if (int k = child_index(*b, c); k >= 0) {
          b->compound.removeChildShapeByIndex(k);
          b->compound.recalculateLocalAabb();
        }
        std::erase(b->solids, &c);
        b->shape_dirty = true;
      }
    }
    c.body = nullptr;
  }

  void attach(Collider::Impl& c, RigidBody::Impl* b) {
    const Collider& col = *c.owner;
    SceneObject& obj = col.object();
    c.body = b;
    c.trigger = col.is_trigger;
    c.scale = abs3(obj.transform().lossy_scale());
    c.shape = make_shape(col, c.scale);
    c.local = btTransform(btQuaternion::getIdentity(), bt(scale_by(obj.transform().lossy_scale(), col.center)));
    btTransform world_pose = pose_of(obj) * c.local;
    if (b) {
      SceneObject& body_obj = b->owner->object();
      c.offset = pose_of(body_obj).inverse() * world_pose;
      c.print = chain_print(obj, &body_obj);
      if (!c.trigger) {
        b->solids.push_back(&c);
        b->shape_dirty = true;
        return;
      }
      b->triggers.push_back(&c);
    } else {
      c.print = chain_print(obj, nullptr);
    }
    if (!c.object) c.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *c.object;
    o.setCollisionShape(c.shape.get());
    o.setWorldTransform(b ? object_pose(*b) * c.offset : world_pose);
    o.setInterpolationWorldTransform(o.getWorldTransform());
    o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                        (c.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    set_material(o, col);
    o.setUserPointer(&c);
    o.setUserIndex(kColliderObject);
    o.setUserIndex2(b ? b->id : 0);
    o.forceActivationState(b ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    if (b) put_in_broadphase(o, kBodyGroup, kStaticGroup | kBodyGroup);
    else put_in_broadphase(o, kStaticGroup, kBodyGroup);
    c.in_bullet = true;
  }

  static void set_material(btCollisionObject& o, const Collider& col) {
    o.setFriction(col.friction);
    o.setRestitution(col.bounciness);
    bool plain = col.anisotropic_friction == Vec3{1, 1, 1};
    o.setAnisotropicFriction(bt(col.anisotropic_friction), plain ? btCollisionObject::CF_ANISOTROPIC_FRICTION_DISABLED
                                                                 : btCollisionObject::CF_ANISOTROPIC_FRICTION);
  }

  // The nearest live body on the object or above it.
  RigidBody::Impl* find_body(const SceneObject& obj) const {
    for (const SceneObject* o = &obj; o; o = o->parent())
      for (const auto& comp : o->components())
        if (auto* rb = dynamic_cast<RigidBody*>(comp.get()))
          if (rb->impl_ && rb->impl_->world == this && rb->impl_->life == Life::Live) return rb->impl_;
    return nullptr;
  }

  // Brings a collider in line with its object: the body it rides on, its pose and scale.
  void refresh(Collider::Impl& c) {
    SceneObject& obj = c.owner->object();
    RigidBody::Impl* want = find_body(obj);
    if (want != c.body || abs3(obj.transform().lossy_scale()) != c.scale || c.trigger != c.owner->is_trigger) {
      detach(c);
      attach(c, want);
      return;
    }
    btTransform world_pose = pose_of(obj) * c.local;
    if (c.body) {
      SceneObject& body_obj = c.body->owner->object();
      c.offset = pose_of(body_obj).inverse() * world_pose;
      c.print = chain_print(obj, &body_obj);
      if (!c.trigger && !c.body->shape_dirty) {
        int k = child_index(*c.body, c);
        if (k >= 0) c.body->compound.updateChildTransform(k, c.offset, true);
        else c.body->shape_dirty = true;
      }
    } else {
      c.print = chain_print(obj, nullptr);
      c.object->setWorldTransform(world_pose);
      c.object->setInterpolationWorldTransform(world_pose);
      update_bounds(*c.object);
      wake_sleepers = true;
    }
  }

  void make_live(RigidBody::Impl& b) {
    RigidBody& rb = *b.owner;
    b.id = next_body_id++;
    if (next_body_id <= 0) next_body_id = 1;
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &placeholder);
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b);
    b.body->setUserIndex(kBodyObject);
    b.body->setUserIndex2(b.id);
    b.body->setDamping(0, 0);  // drag is ours (see apply_requests)
    // No gyroscopic torque: a tumbling crate or a turning wheel looks no different
    // without it, and it costs a matrix solve per body and step.
    b.body->setFlags(b.body->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    btTransform pose = pose_of(rb.object());
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    b.motion.pose = pose;
    b.frame = btTransform::getIdentity();
    b.written = pose;
    b.print = chain_print(rb.object(), nullptr);
    b.depth = depth_of(rb.object());
    b.in_bullet = false;
    b.shape_dirty = true;
    b.life = Life::Live;
    bodies.push_back(&b);
    order_dirty = true;
    new_body_objects.push_back(rb.object().id());
  }

  void make_live(Collider::Impl& c) {
    std::uint32_t slot;
    if (!free_slots.empty()) {
      slot = free_slots.back();
      free_slots.pop_back();
    } else {
      slot = static_cast<std::uint32_t>(slots.size());
      slots.push_back(nullptr);
    }
    slots[slot] = &c;
    ++live_colliders;
    c.slot = slot;
    c.serial = next_serial++;
    c.life = Life::Live;
    attach(c, find_body(c.owner->object()));
  }

  float body_mass(RigidBody::Impl& b) {
    float m = b.owner->mass;
    if (m > 0 && std::isfinite(m)) return m;
    log_error("PHYSICS", where(*b.owner) + ": mass must be positive, got " + std::to_string(m) + "; using 1");
    b.owner->mass = 1;
    return 1;
  }

  void apply_mass(RigidBody::Impl& b) {
    btVector3 inertia(0, 0, 0);
    float m = 0;
    if (!b.owner->is_kinematic) {
      m = body_mass(b);
      if (b.solids.empty()) inertia = btVector3(m / 6, m / 6, m / 6);  // a unit cube
      else if (b.solids.size() == 1) b.solids.front()->shape->calculateLocalInertia(m, inertia);
      else b.compound.calculateLocalInertia(m, inertia);
    }
    b.body->setMassProps(m, inertia);
    b.body->updateInertiaTensor();
    b.body->activate(true);
    b.applied_mass = b.owner->mass;
  }

  void apply_gravity(RigidBody::Impl& b) {
    bool g = b.owner->use_gravity;
    int flags = b.body->getFlags();
    b.body->setFlags(g ? flags & ~BT_DISABLE_WORLD_GRAVITY : flags | BT_DISABLE_WORLD_GRAVITY);
    b.body->setGravity(g ? dynamics.getGravity() : btVector3(0, 0, 0));
    b.body->activate(true);
    b.applied_gravity = g;
  }

  void apply_constraints(RigidBody::Impl& b) {
    Constraint c = b.owner->constraints;
    btVector3 lf = factors(c, false), af = factors(c, true);
    b.body->setLinearFactor(lf);
    b.body->setAngularFactor(af);
    b.body->setLinearVelocity(b.body->getLinearVelocity() * lf);
    b.body->setAngularVelocity(b.body->getAngularVelocity() * af);
    b.body->activate(true);
    b.applied_constraints = c;
  }

  // Rebuilds a body's shape from its solid colliders and (re)enters it into the world.
  void rebuild(RigidBody::Impl& b) {
    RigidBody& rb = *b.owner;
    const btTransform object = object_pose(b);
    const bool empty = b.solids.empty(), single = b.solids.size() == 1;
    btCollisionShape* shape = empty    ? static_cast<btCollisionShape*>(&placeholder)
                              : single ? b.solids.front()->shape.get()
                                       : &b.compound;
    bool readd = !b.in_bullet || shape != b.built_shape || rb.is_kinematic != b.built_kinematic;
    if (readd && b.in_bullet) dynamics.removeRigidBody(b.body.get());
    while (b.compound.getNumChildShapes() > 0) b.compound.removeChildShapeByIndex(b.compound.getNumChildShapes() - 1);
    if (!empty && !single)
      for (Collider::Impl* c : b.solids) b.compound.addChildShape(c->offset, c->shape.get());
    b.compound.recalculateLocalAabb();
    b.frame = single ? b.solids.front()->offset : btTransform::getIdentity();
    if (readd) {
      b.body->setCollisionShape(shape);
      int flags = b.body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
      if (rb.is_kinematic) {
        b.body->setMotionState(&b.motion);
        b.body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
      } else {
        b.body->setMotionState(nullptr);
        b.body->setCollisionFlags(flags);
      }
      if (!empty) set_material(*b.body, *b.solids.front()->owner);
    }
    b.built_kinematic = rb.is_kinematic;
    teleport(b, object);
    b.written = b.body->getWorldTransform();
    apply_mass(b);
    if (readd) {
      if (empty) dynamics.addRigidBody(b.body.get(), 0, 0);
      else dynamics.addRigidBody(b.body.get(), kBodyGroup, kStaticGroup | kBodyGroup);
      // After adding: Bullet puts bodies of zero mass (kinematic ones) to sleep, and a sleeping kinematic body
      // would stop reporting; game code moves them when it likes. Dynamic bodies may sleep (see the note above).
      b.body->forceActivationState(rb.is_kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
      // addRigidBody sets the world's gravity; ours may differ.
      apply_gravity(b);
      apply_constraints(b);
      if (!b.in_bullet) {
        b.body->setLinearVelocity(bt(b.velocity) * b.body->getLinearFactor());
        b.body->setAngularVelocity(bt(b.angular) * b.body->getAngularFactor());
      }
      b.in_bullet = true;
      b.built_shape = shape;
    }
    b.shape_dirty = false;
  }

  // --- wheels ---
  void drop_vehicle(RigidBody::Impl& b) {
    if (!b.wheels || !b.wheels->vehicle) return;
    dynamics.removeAction(b.wheels->vehicle.get());
    b.wheels->vehicle.reset();
  }

  // Bullet's vehicle on the body as it is built now. Its axes are the body frame's: right x, up y, forward z.
  void build_vehicle(RigidBody::Impl& b) {
    BodyWheels& w = *b.wheels;
    const WheelTuning& t = w.tuning;
    const float n = static_cast<float>(w.placements.size());
    const float stiffness = std::max(t.stiffness, 0.1f);
    btRaycastVehicle::btVehicleTuning bt_tuning;
    bt_tuning.m_suspensionStiffness = stiffness;
    // Damping per kilogram: critical damping of one wheel's share of the mass on its spring is 2 sqrt(k / n).
    const float damping = std::max(t.damping, 0.0f) * 2.0f * std::sqrt(stiffness / n);
    bt_tuning.m_suspensionCompression = damping;
    bt_tuning.m_suspensionDamping = damping;
    bt_tuning.m_maxSuspensionTravelCm = std::max(t.travel, 0.01f) * 100.0f;
    bt_tuning.m_frictionSlip = std::max(t.grip, 0.0f);
    // Room for a hard landing: four times a wheel's share of the weight.
    bt_tuning.m_maxSuspensionForce = 4.0f * b.owner->mass * 9.81f * 4.0f / n;
    w.rays.broadphase = &broadphase;
    w.rays.self = b.body.get();
    w.vehicle = std::make_unique<RayVehicle>(bt_tuning, b.body.get(), &w.rays);
    w.vehicle->setCoordinateSystem(0, 1, 2);
    const btTransform to_body = b.frame.inverse();
    for (const WheelPlacement& placement : w.placements) {
      btWheelInfo& info = w.vehicle->addWheel(to_body * bt(placement.mount), to_body.getBasis() * btVector3(0, -1, 0),
                                              to_body.getBasis() * btVector3(-1, 0, 0), std::max(t.rest_length, 0.0f),
                                              std::max(placement.radius, 0.05f), bt_tuning, placement.steered);
      info.m_rollInfluence = std::clamp(t.roll_influence, 0.0f, 1.0f);
    }
    w.vehicle->resetSuspension();
    dynamics.addAction(w.vehicle.get());
    w.built_frame = b.frame;
    w.dirty = false;
  }

  // Brings the body's vehicle in line with its wheels and hands it the controls for the coming step.
  void sync_wheels(RigidBody::Impl& b, float dt) {
    BodyWheels& w = *b.wheels;
    const bool want = b.in_bullet && !b.built_kinematic && !w.placements.empty();
    if (w.vehicle && (!want || w.dirty || !(w.built_frame == b.frame))) drop_vehicle(b);
    if (!want) return;
    if (!w.vehicle) build_vehicle(b);
    RayVehicle& v = *w.vehicle;
    int grounded = 0;
    for (int i = 0; i < v.getNumWheels(); ++i) grounded += v.getWheelInfo(i).m_raycastInfo.m_isInContact ? 1 : 0;
    const float share = 1.0f / static_cast<float>(std::max(grounded, 1));
    for (int i = 0; i < v.getNumWheels(); ++i) {
      v.applyEngineForce(w.engine * share, i);
      // Bullet's brake is the most impulse a wheel's rolling friction takes in a step.
      v.setBrake(std::max(w.brake, 0.0f) * share * dt, i);
      if (v.getWheelInfo(i).m_bIsFrontWheel) v.setSteeringValue(w.steering, i);
    }
  }

  // Puts the body's object at `object` (Bullet's pose follows through the frame).
  void teleport(RigidBody::Impl& b, const btTransform& object) {
    btTransform pose = object * b.frame;
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    b.motion.pose = pose;
    b.body->activate(true);
  }

  void disconnect(ConfigurableJoint::Impl& j) {
    for (RigidBody::Impl* b : {j.a, j.b})
      if (b && b->body) b->body->activate(true);
    if (j.constraint) dynamics.removeConstraint(j.constraint.get());
    j.constraint.reset();
    j.a = j.b = nullptr;
  }

  void connect(ConfigurableJoint::Impl& j, RigidBody::Impl& a, RigidBody::Impl& b) {
    const ConfigurableJoint& joint = *j.owner;
    const btTransform& pa = a.body->getWorldTransform();
    const btTransform& pb = b.body->getWorldTransform();
    // The joint's frame: at the anchor, along this object's axes.
    const Transform& t = joint.object().transform();
    btTransform anchor(bt(t.rotation()), bt(t.to_world(joint.anchor)));
    btTransform frame_a = pa.inverse() * anchor;
    btTransform frame_b = pb.inverse() * anchor;
    j.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*a.body, *b.body, frame_a, frame_b);
    auto limit = [](JointMotion m) {
      return m == JointMotion::Locked ? std::pair{0.0f, 0.0f} : std::pair{1.0f, -1.0f};
    };
    auto [lx, ux] = limit(joint.x_motion);
    auto [ly, uy] = limit(joint.y_motion);
    auto [lz, uz] = limit(joint.z_motion);
    j.constraint->setLinearLowerLimit(btVector3(lx, ly, lz));
    j.constraint->setLinearUpperLimit(btVector3(ux, uy, uz));
    auto [ax, bx] = limit(joint.angular_x_motion);
    auto [ay, by] = limit(joint.angular_y_motion);
    auto [az, bz] = limit(joint.angular_z_motion);
    j.constraint->setAngularLowerLimit(btVector3(ax, ay, az));
    j.constraint->setAngularUpperLimit(btVector3(bx, by, bz));
    dynamics.addConstraint(j.constraint.get(), true);
    a.body->activate(true);
    b.body->activate(true);
    j.a = &a;
    j.b = &b;
  }

  RigidBody::Impl* live_impl(RigidBody* rb) const {
    return rb && rb->impl_ && rb->impl_->world == this && rb->impl_->life == Life::Live && rb->impl_->in_bullet
               ? rb->impl_
               : nullptr;
  }

  void sync_joint(ConfigurableJoint::Impl& j) {
    ConfigurableJoint& joint = *j.owner;
    RigidBody* target = joint.connected_body.get();
    RigidBody::Impl* want_b = live_impl(target);
    RigidBody::Impl* want_a = nullptr;
    if (target) {
      want_a = j.a && j.a->life == Life::Live ? j.a : live_impl(joint.object().get_component<RigidBody>());
      if (!want_a && !j.warned) {
        log_error("PHYSICS", where(joint) + ": needs a RigidBody on its own object to connect to '" +
                                 target->object().path() + "'");
        j.warned = true;
      } else if (want_a && want_a == want_b && !j.warned) {
        log_error("PHYSICS", where(joint) + ": can't connect a body to itself");
        j.warned = true;
      }
    }
    if (want_a == want_b) want_a = want_b = nullptr;
    if (j.a == want_a && j.b == want_b && (j.constraint != nullptr) == (want_a != nullptr)) return;
    disconnect(j);
    if (want_a && want_b) connect(j, *want_a, *want_b);
  }

  void sort_bodies() {
    // Insertion sort: stable (registration order within a depth) and allocation-free.
    for (std::size_t i = 1; i < bodies.size(); ++i)
      for (std::size_t k = i; k > 0 && bodies[k - 1]->depth > bodies[k]->depth; --k)
        std::swap(bodies[k - 1], bodies[k]);
    order_dirty = false;
  }

  // --- the step ---
  void sync(const World& w, float dt) {
    for (RigidBody::Impl* b : pending_bodies) make_live(*b);
    pending_bodies.clear();
    for (Collider::Impl* c : pending_colliders) make_live(*c);
    pending_colliders.clear();
    // Colliders below a new body now ride on it.
    for (ObjectId id : new_body_objects)
      if (SceneObject* o = resolve_object(id)) refresh_subtree(*o);
    new_body_objects.clear();
    for (auto [slot, serial] : recheck)
      if (slot < slots.size() && slots[slot] && slots[slot]->serial == serial) refresh(*slots[slot]);
    recheck.clear();

    // Poses set by game code since the last step (none: the scans are skipped).
    if (w.pose_version() != seen_poses) find_moved();
    if (order_dirty) sort_bodies();

    for (RigidBody::Impl* b : bodies) {
      if (b->owner->is_kinematic != b->built_kinematic) b->shape_dirty = true;
      if (b->shape_dirty) rebuild(*b);
      if (b->owner->mass != b->applied_mass) apply_mass(*b);
      if (b->owner->use_gravity != b->applied_gravity) apply_gravity(*b);
      if (b->owner->constraints != b->applied_constraints) apply_constraints(*b);
      apply_requests(*b, dt);
      if (b->wheels) sync_wheels(*b, dt);
    }

    for (ConfigurableJoint::Impl* j : pending_joints) {
      j->life = Life::Live;
      joints.push_back(j);
    }
    pending_joints.clear();
    for (ConfigurableJoint::Impl* j : joints) sync_joint(*j);

    if (wake_sleepers) {
      for (RigidBody::Impl* b : bodies)
        if (b->in_bullet && !b->built_kinematic) b->body->activate(true);
      wake_sleepers = false;
    }

    // Triggers riding on bodies go where their body starts this step.
    for (RigidBody::Impl* b : bodies) {
      if (b->triggers.empty()) continue;
      const btTransform base = object_pose(*b);
      for (Collider::Impl* t : b->triggers) {
        t->object->setWorldTransform(base * t->offset);
        update_bounds(*t->object);
      }
    }
  }

  void find_moved() {
    for (RigidBody::Impl* b : bodies) {
      SceneObject& obj = b->owner->object();
      std::uint64_t p = chain_print(obj, nullptr);
      if (p == b->print) continue;
      b->print = p;
      teleport(*b, pose_of(obj));
      b->written = b->body->getWorldTransform();
      int d = depth_of(obj);
      if (d != b->depth) {
        b->depth = d;
        order_dirty = true;
      }
    }
    for (Collider::Impl* c : slots) {
      if (!c) continue;
      const SceneObject* stop = c->body ? &c->body->owner->object() : nullptr;
      if (chain_print(c->owner->object(), stop) != c->print) refresh(*c);
    }
  }

  void refresh_subtree(SceneObject& o) {
    for (const auto& comp : o.components())
      if (auto* col = dynamic_cast<Collider*>(comp.get()))
        if (col->impl_ && col->impl_->world == this && col->impl_->life == Life::Live) refresh(*col->impl_);
    for (SceneObject* child : o.transform().children()) refresh_subtree(*child);
  }

  void apply_requests(RigidBody::Impl& b, float dt) {
    btRigidBody& body = *b.body;
    if (b.move_pos || b.move_rot) {
      btTransform target = object_pose(b);
      if (b.move_pos) target.setOrigin(bt(b.target_pos));
      if (b.move_rot) target.setRotation(bt(b.target_rot));
      // A kinematic body travels to its motion state's pose during the step; a dynamic one is placed.
      if (b.built_kinematic) b.motion.pose = target * b.frame;
      else teleport(b, target);
    }
    if (!b.built_kinematic) {
      RigidBody& rb = *b.owner;
      float lin = 1.0f / (1.0f + std::max(0.0f, rb.drag) * dt);
      float ang = 1.0f / (1.0f + std::max(0.0f, rb.angular_drag) * dt);
      body.setLinearVelocity(body.getLinearVelocity() * lin * body.getLinearFactor());
      body.setAngularVelocity(body.getAngularVelocity() * ang * body.getAngularFactor());
      if (b.force != Vec3{} || b.torque != Vec3{}) body.activate(true);
      if (b.force != Vec3{}) body.applyCentralForce(bt(b.force));
      if (b.torque != Vec3{}) body.applyTorque(bt(b.torque));
    }
    b.force = b.torque = {};
    b.move_pos = b.move_rot = false;
  }

  void write_back() {
    for (RigidBody::Impl* b : bodies) {
      const btTransform& pose = b->built_kinematic ? b->motion.pose : b->body->getWorldTransform();
      SceneObject& obj = b->owner->object();
      // A body that did not move, under parents that did not move, keeps its transform as it is.
      if (pose == b->written && chain_print(obj, nullptr) == b->print) continue;
      btTransform object = pose * b->frame.inverse();
      Transform& t = obj.transform();
      t.set_position(vec(object.getOrigin()));
      t.set_rotation(quat(object.getRotation()));
      b->written = pose;
    }
    for (RigidBody::Impl* b : bodies) b->print = chain_print(b->owner->object(), nullptr);
  }

  // Each body's drawn shift for this frame: drawn at the pose between the last two steps that the frame's time
  // stands at (`share` of the way from the earlier), so motion is even however frames and steps fall. A body
  // that game code has placed since the last step is drawn where it stands.
  // Bodies the last step left where they were (most of a level, most of the time) cost a test.
  void place_drawn(float share) {
    for (RigidBody::Impl* b : bodies) {
      Transform& t = b->owner->object().transform();
      if (!b->in_bullet || !b->moved || chain_print(b->owner->object(), nullptr) != b->print) {
        if (b->shifted) t.set_drawn_shift({}, Quat::identity());
        b->shifted = false;
        continue;
      }
      // The shift from the stepped pose to the drawn one is the same for the body's Bullet frame and its object.
      const Vec3 to_at = vec(b->step_end.getOrigin()), from_at = vec(b->step_start.getOrigin());
      const Quat turn = blend(b->start_turn, b->end_turn, share) * b->end_turn.inverse();
      const Vec3 at = from_at + (to_at - from_at) * share;
      t.set_drawn_shift(at - turn.rotate(to_at), turn);
      b->shifted = true;
    }
  }

  Collider::Impl* collider_of(const btCollisionObject* o, int index) const {
    if (o->getUserIndex() == kColliderObject) return static_cast<Collider::Impl*>(o->getUserPointer());
    if (o->getUserIndex() != kBodyObject) return nullptr;
    auto* b = static_cast<RigidBody::Impl*>(o->getUserPointer());
    if (index >= 0 && static_cast<std::size_t>(index) < b->solids.size())
      return b->solids[static_cast<std::size_t>(index)];
    return b->solids.size() == 1 ? b->solids.front() : nullptr;
  }

  // --- trigger pairs ---
  // Bullet's pair callback: solid pairs get their contact manifolds as usual; a pair
  // with a trigger on either side is tested for overlap here and noted.
  static void near_pair(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (a->hasContactResponse() && b->hasContactResponse()) {
      btCollisionDispatcher::defaultNearCallback(pair, d, info);
      return;
    }
    Impl& self = *static_cast<Dispatcher&>(d).owner;
    if (!a->isActive() && !b->isActive()) self.keep_as_before(*a, *b);  // a resting body in a still volume
    else if (d.needsCollision(a, b)) self.overlap(*a, *b);
  }

  // Calls `f(collider, shape, pose)` for each collider that a Bullet object stands for.
  template <class F>
  void for_each_part(const btCollisionObject& o, F&& f) {
    if (o.getUserIndex() == kColliderObject) {
      f(static_cast<Collider::Impl*>(o.getUserPointer()), *o.getCollisionShape(), o.getWorldTransform());
      return;
    }
    if (o.getUserIndex() != kBodyObject) return;
    auto* b = static_cast<RigidBody::Impl*>(o.getUserPointer());
    if (b->solids.size() == 1) {
      f(b->solids.front(), *o.getCollisionShape(), o.getWorldTransform());
      return;
    }
    const btCompoundShape& compound = b->compound;
    for (int k = 0, n = compound.getNumChildShapes(); k < n && static_cast<std::size_t>(k) < b->solids.size(); ++k)
      f(b->solids[static_cast<std::size_t>(k)], *compound.getChildShape(k),
        o.getWorldTransform() * compound.getChildTransform(k));
  }

  void overlap(const btCollisionObject& oa, const btCollisionObject& ob) {
    for_each_part(oa, [&](Collider::Impl* a, const btCollisionShape& sa, const btTransform& ta) {
      for_each_part(ob, [&](Collider::Impl* b, const btCollisionShape& sb, const btTransform& tb) {
        if (a == b) return;
        float gap = separation(sa, ta, sb, tb, kTriggerKeepDistance);
        if (gap >= kTriggerKeepDistance) return;
        Collider::Impl* lo = a->serial < b->serial ? a : b;
        Collider::Impl* hi = lo == a ? b : a;
        trigger_pairs.push_back(Contact{lo->serial, hi->serial, lo->slot, hi->slot, gap <= 0, true});
      });
    });
  }

  // The pairs of these two objects that touched after the last step, unchanged.
  void keep_as_before(const btCollisionObject& oa, const btCollisionObject& ob) {
    for_each_part(oa, [&](Collider::Impl* a, const btCollisionShape&, const btTransform&) {
      for_each_part(ob, [&](Collider::Impl* b, const btCollisionShape&, const btTransform&) {
        Contact key{std::min(a->serial, b->serial), std::max(a->serial, b->serial)};
        auto it = std::lower_bound(previous.begin(), previous.end(), key);
        if (it != previous.end() && it->same_pair(key)) trigger_pairs.push_back(*it);
      });
    });
  }

  void gather_contacts() {
    current.swap(trigger_pairs);
    trigger_pairs.clear();
    for (int i = 0, n = dispatcher.getNumManifolds(); i < n; ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const std::size_t first = current.size();  // this manifold's entries
      for (int k = 0, np = m->getNumContacts(); k < np; ++k) {
        const btManifoldPoint& p = m->getContactPoint(k);
        Collider::Impl* a = collider_of(m->getBody0(), p.m_index0);
        Collider::Impl* b = collider_of(m->getBody1(), p.m_index1);
        if (!a || !b || a == b) continue;
        if (a->serial > b->serial) std::swap(a, b);
        Contact c{a->serial, b->serial, a->slot, b->slot, p.getDistance() <= 0, a->trigger || b->trigger};
        // The points of a manifold mostly share one pair of colliders: keep one entry for them.
        if (current.size() > first && current.back().same_pair(c)) current.back().penetrating |= c.penetrating;
        else current.push_back(c);
      }
    }
    std::sort(current.begin(), current.end());
    // One entry per pair; it penetrates if any point does.
    std::size_t w = 0;
    for (std::size_t r = 0; r < current.size(); ++r) {
      if (w > 0 && current[w - 1].same_pair(current[r])) current[w - 1].penetrating |= current[r].penetrating;
      else current[w++] = current[r];
    }
    current.resize(w);
  }

  bool alive(std::uint32_t slot, std::uint64_t serial) const {
    return slot < slots.size() && slots[slot] && slots[slot]->serial == serial;
  }

  // Compares this step's pairs with the last step's: new penetrating pairs enter,
  // vanished pairs of live colliders leave; a kept pair only needs to be near.
  void diff() {
    leaves.clear();
    enters.clear();
    touching.clear();
    // Sized by the pairs rather than by a step's changes, which peak later than the pairs do.
    leaves.reserve(previous.size());
    enters.reserve(current.size());
    touching.reserve(current.size());
    std::size_t i = 0, j = 0;
    while (i < previous.size() || j < current.size()) {
      if (j == current.size() || (i < previous.size() && previous[i] < current[j])) {
        const Contact& gone = previous[i++];
        if (gone.trigger && alive(gone.slot_lo, gone.lo) && alive(gone.slot_hi, gone.hi)) leaves.push_back(gone);
      } else if (i == previous.size() || current[j] < previous[i]) {
        const Contact& fresh = current[j++];
        if (!fresh.penetrating) continue;
        enters.push_back(fresh);
        touching.push_back(fresh);
      } else {
        touching.push_back(current[j]);
        ++i;
        ++j;
      }
    }
    previous.swap(touching);
  }

  // One event reaches both sides (each collider's object, and its body's object when
  // that is another one), even if a handler switches a collider off on the way.
  void send(World& w, const Contact& e, bool enter) {
    if (!alive(e.slot_lo, e.lo) || !alive(e.slot_hi, e.hi)) return;
    struct Side {
      ObjectId object, body;
    };
    auto side_of = [&](std::uint32_t slot) {
      const Collider::Impl& c = *slots[slot];
      ObjectId self = c.owner->object().id();
      ObjectId body = c.body ? c.body->owner->object().id() : ObjectId{};
      return Side{self, body == self ? ObjectId{} : body};
    };
    const Side lo = side_of(e.slot_lo), hi = side_of(e.slot_hi);
    auto deliver = [&](ObjectId self, ObjectId other_id) {
      SceneObject* target = w.resolve(self);
      SceneObject* other = w.resolve(other_id);
      if (!target || !other) return;
      if (!e.trigger) w.send_collision_enter(*target, *other);
      else if (enter) w.send_trigger_enter(*target, *other);
      else w.send_trigger_exit(*target, *other);
    };
    deliver(lo.object, hi.object);
    if (lo.body.valid()) deliver(lo.body, hi.object);
    deliver(hi.object, lo.object);
    if (hi.body.valid()) deliver(hi.body, lo.object);
  }

  // Bounds that have not moved for a couple of steps settle into the broadphase's
  // static tree, which re-inserts a few of them each step. A large collider (the
  // ground) then drags a long chain of wide nodes through that tree, and every
  // moving body's query walks it. Rebuilding the static tree top-down when its
  // membership has changed by more than a sixteenth since the last rebuild (a scene
  // loaded, colliders made in bulk) keeps it balanced, so a query costs the log of
  // its size; a few colliders coming and going are left to Bullet's own upkeep.
  void rebalance_static_tree() {
    btDbvt& fixed = broadphase.m_sets[1];
    const int change = std::abs(fixed.m_leaves - static_leaves);
    if (change == 0 || change * 16 < static_leaves) return;
    fixed.optimizeTopDown(8);  // splits down to groups of 8, whose bottom-up pairing costs little
    static_leaves = fixed.m_leaves;
  }

  void step(World& w, float dt) {
    sync(w, dt);
    // Where each body starts the step, teleports applied: a body placed by game code is drawn from its new pose.
    for (RigidBody::Impl* b : bodies) {
      if (!b->in_bullet) continue;
      b->step_start = b->body->getWorldTransform();
      if (!b->stepped) b->owner->object().transform().set_drawn_shift({}, Quat::identity());
      b->stepped = true;
    }
    dynamics.stepSimulation(dt, 0);
    rebalance_static_tree();
    write_back();
    for (RigidBody::Impl* b : bodies) {
      const bool moving = b->moved;
      const btTransform& end = b->built_kinematic ? b->motion.pose : b->body->getWorldTransform();
      b->moved = b->in_bullet && !(end == b->step_start);
      if (!b->moved) continue;
      // A body that keeps moving starts each step where the last one ended: its rotation is known.
      b->start_turn = moving && b->step_start == b->step_end ? b->end_turn : quat(b->step_start.getRotation());
      b->step_end = end;
      b->end_turn = quat(end.getRotation());
    }
    seen_poses = w.pose_version();
    gather_contacts();
    diff();
    // Handlers may switch colliders off or on; `leaves` and `enters` are not touched until the next step.
    for (const Contact& e : leaves) send(w, e, false);
    for (const Contact& e : enters) send(w, e, true);
  }
};

namespace {

// A component comes alive: it joins its world's physics, if there is one.
template <class C>
void join_physics(C& comp, typename C::Impl*& slot) {
  typename C::Impl& impl = impl_of(comp, slot);
  if (PhysicsWorld* pw = comp.world().template service<PhysicsWorld>()) pw->impl().enqueue(impl);
}

template <class I>
void leave_physics(I* impl) {
  if (impl && impl->world) impl->world->remove(*impl);
}

}  // namespace

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::attach(World& world) {
  if (impl_->world == &world) return;
  if (impl_->world) detach();
  impl_->world = &world;
  world.add_system(this);
  world.set_service<PhysicsWorld>(this);
  world.for_each_object([&](SceneObject& o) {
    if (!o.active_in_hierarchy()) return;
    for (const auto& comp : o.components()) {
      if (!comp->active_and_enabled()) continue;
      if (auto* rb = dynamic_cast<RigidBody*>(comp.get())) impl_->enqueue(impl_of(*rb, rb->impl_));
      else if (auto* col = dynamic_cast<Collider*>(comp.get())) impl_->enqueue(impl_of(*col, col->impl_));
      else if (auto* joint = dynamic_cast<ConfigurableJoint*>(comp.get()))
        impl_->enqueue(impl_of(*joint, joint->impl_));
    }
  });
}

void PhysicsWorld::detach() {
  if (!impl_->world) return;
  impl_->release_all();
  impl_->world->remove_system(this);
  if (impl_->world->service<PhysicsWorld>() == this) impl_->world->set_service<PhysicsWorld>(nullptr);
  impl_->world = nullptr;
}

void PhysicsWorld::physics_step(World& world, float dt) {
  if (dt > 0) impl_->step(world, dt);
}

void PhysicsWorld::late_animate(World& world) { impl_->place_drawn(step_share(world.time())); }

Vec3 PhysicsWorld::gravity() const { return vec(impl_->dynamics.getGravity()); }

void PhysicsWorld::set_gravity(Vec3 g) {
  impl_->dynamics.setGravity(bt(g));
  for (RigidBody::Impl* b : impl_->bodies)
    if (b->in_bullet) impl_->apply_gravity(*b);
}

std::size_t PhysicsWorld::body_count() const { return impl_->bodies.size(); }
std::size_t PhysicsWorld::collider_count() const { return impl_->live_colliders; }
std::size_t PhysicsWorld::contact_count() const { return impl_->previous.size(); }

// ---- RigidBody ----

void RigidBody::reflect(Reflector<RigidBody>& r) {
  r.field("mass", &RigidBody::mass)
      .field("drag", &RigidBody::drag)
      .field("angular_drag", &RigidBody::angular_drag)
      .field("use_gravity", &RigidBody::use_gravity)
      .field("is_kinematic", &RigidBody::is_kinematic)
      .field("constraints", &RigidBody::constraints);
}
FURROW_IMPLEMENT(RigidBody)

RigidBody::~RigidBody() {
  leave_physics(impl_);
  delete impl_;
}

void RigidBody::on_enable() { join_physics(*this, impl_); }

void RigidBody::on_disable() { leave_physics(impl_); }

bool RigidBody::in_simulation() const { return impl_ && impl_->life == Life::Live; }

// Game code that sets how a body moves wakes it.
static btRigidBody& wake(btRigidBody& b) {
  b.activate(true);
  return b;
}

static btRigidBody* simulated(const RigidBody::Impl* impl) {
  return impl && impl->life == Life::Live && impl->in_bullet ? impl->body.get() : nullptr;
}

Vec3 RigidBody::velocity() const {
  if (btRigidBody* b = simulated(impl_)) return vec(b->getLinearVelocity());
  return impl_ ? impl_->velocity : Vec3{};
}

void RigidBody::set_velocity(Vec3 v) {
  v = scale_by(v, vec(factors(constraints, false)));
  if (btRigidBody* b = simulated(impl_)) wake(*b).setLinearVelocity(bt(v));
  else if (impl_) impl_->velocity = v;
}

Vec3 RigidBody::angular_velocity() const {
  if (btRigidBody* b = simulated(impl_)) return vec(b->getAngularVelocity());
  return impl_ ? impl_->angular : Vec3{};
}

void RigidBody::set_angular_velocity(Vec3 v) {
  v = scale_by(v, vec(factors(constraints, true)));
  if (btRigidBody* b = simulated(impl_)) wake(*b).setAngularVelocity(bt(v));
  else if (impl_) impl_->angular = v;
}

void RigidBody::set_drag(float d) { drag = d; }
void RigidBody::set_angular_drag(float d) { angular_drag = d; }

void RigidBody::set_constraints(Constraint c) {
  constraints = c;
  if (simulated(impl_)) impl_->world->apply_constraints(*impl_);
  else if (impl_) {
    impl_->velocity = scale_by(impl_->velocity, vec(factors(c, false)));
    impl_->angular = scale_by(impl_->angular, vec(factors(c, true)));
  }
}

Vec3 RigidBody::position() const { return transform().position(); }
Quat RigidBody::rotation() const { return transform().rotation(); }

void RigidBody::move_position(Vec3 p) {
  if (impl_ && impl_->world) {
    impl_->move_pos = true;
    impl_->target_pos = p;
  } else {
    transform().set_position(p);
  }
}

void RigidBody::move_rotation(Quat q) {
  if (impl_ && impl_->world) {
    impl_->move_rot = true;
    impl_->target_rot = q.normalized();
  } else {
    transform().set_rotation(q);
  }
}

void RigidBody::add_force(Vec3 f) {
  if (impl_ && impl_->world) impl_->force += f;
}

void RigidBody::add_torque(Vec3 t) {
  if (impl_ && impl_->world) impl_->torque += t;
}

void RigidBody::add_impulse(Vec3 impulse) {
  if (btRigidBody* b = simulated(impl_)) wake(*b).applyCentralImpulse(bt(impulse));
  else if (impl_ && !is_kinematic && mass > 0)
    impl_->velocity += scale_by(impulse / mass, vec(factors(constraints, false)));
}

void RigidBody::set_wheels(std::vector<WheelPlacement> wheels, const WheelTuning& tuning) {
  if (!impl_) impl_of(*this, impl_);
  if (!impl_->wheels) impl_->wheels = std::make_unique<BodyWheels>();
  impl_->wheels->placements = std::move(wheels);
  impl_->wheels->tuning = tuning;
  impl_->wheels->dirty = true;
}

void RigidBody::drive_wheels(float engine_force, float brake_force, float steering_radians) {
  BodyWheels* w = impl_ ? impl_->wheels.get() : nullptr;
  if (!w) return;
  // Pushing or steering wakes a resting body; holding a brake does not.
  const bool moves = engine_force != 0.0f || std::fabs(steering_radians - w->steering) > 1e-4f;
  w->engine = engine_force;
  w->brake = brake_force;
  w->steering = steering_radians;
  if (btRigidBody* b = simulated(impl_); b && moves) wake(*b);
}

std::size_t RigidBody::wheel_count() const { return impl_ && impl_->wheels ? impl_->wheels->placements.size() : 0; }

WheelState RigidBody::wheel(std::size_t index) const {
  const BodyWheels* w = impl_ ? impl_->wheels.get() : nullptr;
  if (!w || !w->vehicle || index >= static_cast<std::size_t>(w->vehicle->getNumWheels())) return {};
  const btWheelInfo& info = w->vehicle->getWheelInfo(static_cast<int>(index));
  return {info.m_rotation, info.m_steering, info.m_raycastInfo.m_isInContact, info.m_raycastInfo.m_suspensionLength};
}

// ---- Collider ----

void Collider::reflect(Reflector<Collider>& r) {
  r.field("shape", &Collider::shape)
      .field("center", &Collider::center)
      .field("size", &Collider::size)
      .field("radius", &Collider::radius)
      .field("height", &Collider::height)
      .field("is_trigger", &Collider::is_trigger)
      .field("friction", &Collider::friction)
      .field("bounciness", &Collider::bounciness)
      .field("anisotropic_friction", &Collider::anisotropic_friction);
}
FURROW_IMPLEMENT(Collider)

Collider::~Collider() {
  leave_physics(impl_);
  delete impl_;
}

void Collider::on_enable() { join_physics(*this, impl_); }

void Collider::on_disable() { leave_physics(impl_); }

RigidBody* Collider::attached_body() const {
  return impl_ && impl_->life == Life::Live && impl_->body ? impl_->body->owner : nullptr;
}

bool Collider::in_simulation() const { return impl_ && impl_->life == Life::Live; }

// ---- ConfigurableJoint ----

void ConfigurableJoint::reflect(Reflector<ConfigurableJoint>& r) {
  r.field("connected_body", &ConfigurableJoint::connected_body)
      .field("anchor", &ConfigurableJoint::anchor)
      .field("x_motion", &ConfigurableJoint::x_motion)
      .field("y_motion", &ConfigurableJoint::y_motion)
      .field("z_motion", &ConfigurableJoint::z_motion)
      .field("angular_x_motion", &ConfigurableJoint::angular_x_motion)
      .field("angular_y_motion", &ConfigurableJoint::angular_y_motion)
      .field("angular_z_motion", &ConfigurableJoint::angular_z_motion);
}
FURROW_IMPLEMENT(ConfigurableJoint)

ConfigurableJoint::~ConfigurableJoint() {
  leave_physics(impl_);
  delete impl_;
}

void ConfigurableJoint::set_connected_body(RigidBody* body) {
  connected_body = Ref<RigidBody>(body);
  if (impl_) impl_->warned = false;
}

bool ConfigurableJoint::connected() const { return impl_ && impl_->constraint != nullptr; }

void ConfigurableJoint::on_enable() { join_physics(*this, impl_); }

void ConfigurableJoint::on_disable() { leave_physics(impl_); }

}  // namespace furrow
