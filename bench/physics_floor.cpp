// A frame of each benchmark scene in the game, side by side with the same scene
// written directly on Bullet with the least code that does the same physics and
// counts the same checkpoint enters: the floor under what the game's own layer costs.
// Run with --benchmark_enable_random_interleaving=true --benchmark_repetitions=5
// so that the two take turns on the machine.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "BenchBehaviours.h"
#include "Host.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr float kFrame = 1.0f / 60.0f;
// Physics runs at 50 steps a second against 60 frames, so six frames hold five steps and one frame
// in six does no physics at all.
constexpr float kStep = 0.02f;
constexpr int kWarmUp = 120;

fs::path scene_file(const char* scene) { return fs::path(FURROW_BENCH_DIR) / "scenes" / scene; }

// The scene file's objects, read the way its generator writes them.
class PlainBullet {
 public:
  // Throws when the file can't be read. The checkpoints are sorted once, after the last object is
  // added, because step() finds them by binary search.
  explicit PlainBullet(const fs::path& file) {
    std::string text, why;
    if (!furrow::read_whole_file(file, text, why)) throw std::runtime_error(why);
    const json scene = json::parse(text);
    for (const json& o : scene["objects"]) add(o);
    std::sort(checkpoints_.begin(), checkpoints_.end());
  }
  // The world keeps plain pointers to the objects, and objects_, declared after it, is destroyed
  // before it. Without this loop the world's own destructor would walk freed objects.
  ~PlainBullet() {
    for (auto& o : objects_) world_.removeCollisionObject(o.get());
  }
  PlainBullet(const PlainBullet&) = delete;
  PlainBullet& operator=(const PlainBullet&) = delete;

  void frame() {
    time_ += kFrame;
    // The same kick as BenchKicker's, timed by hand and applied before the frame's steps. Bullet
    // puts resting bodies to sleep, so the crate is woken first or the new velocity might not move
    // it.
    for (Crate& c : crates_)
      if (time_ >= c.next) {
        c.next += c.period;
        float side = (c.kicks++ % 2 == 0) ? 1.5f : -1.5f;
        c.body->activate();
        c.body->setLinearVelocity(c.body->getLinearVelocity() + btVector3(side, c.impulse, -side));
      }
    // Time left over is carried to the next frame. From zero, the first frame leaves 0.0167 and
    // does no step, the second reaches 0.0333, steps once and leaves 0.0133, and the sixth comes
    // to just 0.02. The factor 0.999 lets that step happen even if rounding leaves the sum a hair
    // short.
    for (pending_ += kFrame; pending_ >= kStep * 0.999f; pending_ -= kStep) step();
  }

  int enters() const { return enters_; }

 private:
  // The body belongs to objects_. The time of the next kick starts at one period, so nothing is
  // kicked at time zero.
  struct Crate {
    btRigidBody* body;
    float period, impulse, next;
    int kicks = 0;
  };

  // Returns the first component of the class, or null if there is none. The pointer leads into the
  // parsed scene, so it is good only while the constructor runs.
  static const json* component(const json& o, const char* cls) {
    if (o.contains("components"))
      for (const json& c : o["components"])
        if (c.value("class", "") == cls) return &c;
    return nullptr;
  }
  static btVector3 vec(const json& v) { return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()}; }

  // An object without a collider adds nothing itself, but its children are still added.
  void add(const json& o) {
    if (o.contains("children"))
      for (const json& child : o["children"]) add(child);
    const json* collider = component(o, "Collider");
    if (!collider) return;
    const btVector3 at = o.contains("position") ? vec(o["position"]) : btVector3(0, 0, 0);
    // Bullet's box takes half extents, so a size of 4 becomes 2.
    auto& shape = shapes_.emplace_back(std::make_unique<btBoxShape>(vec((*collider)["size"]) * 0.5f));
    const json* rigid = component(o, "RigidBody");
    if (!rigid) {  // a static collider or trigger volume
      auto& volume = objects_.emplace_back(std::make_unique<btCollisionObject>());
      volume->setCollisionShape(shape.get());
      volume->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
      volume->setFriction(0.6f);
      if (collider->value("is_trigger", false)) {
        // A trigger volume still gets contacts, which step() reads, but pushes nothing away.
        volume->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        if (o.value("tag", "") == "CheckPoint") checkpoints_.push_back(volume.get());
      }
      world_.addCollisionObject(volume.get());
      return;
    }
    const float mass = (*rigid)["mass"].get<float>();
    btVector3 inertia(0, 0, 0);
    shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape.get(), inertia);
    info.m_startWorldTransform.setOrigin(at);
    info.m_friction = 0.6f;
    auto body = std::make_unique<btRigidBody>(info);
    world_.addRigidBody(body.get());
    // This has to follow addRigidBody, which gives the body the world's gravity and would
    // overwrite a zero set earlier.
    if (!rigid->value("use_gravity", true)) {
      body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
      body->setGravity(btVector3(0, 0, 0));
    }
    // The scene must hold a shuttle, since step() uses the pointer unchecked; a second one would
    // replace the first. It may not turn, and it never falls asleep.
    if (const json* shuttle = component(o, "BenchShuttle")) {
      body->setAngularFactor(0);
      body->setActivationState(DISABLE_DEACTIVATION);
      shuttle_ = body.get();
      speed_ = (*shuttle)["speed"].get<float>();
      half_range_ = (*shuttle)["half_range"].get<float>();
      centre_ = at.x();
    }
    if (const json* kicker = component(o, "BenchKicker"))
      crates_.push_back({body.get(), (*kicker)["period"].get<float>(), (*kicker)["impulse"].get<float>(),
                         (*kicker)["period"].get<float>()});
    objects_.push_back(std::move(body));
  }

  // Steers, simulates, then counts, so that the enters come from the contacts of the step just
  // made.
  void step() {
    const float x = shuttle_->getWorldTransform().getOrigin().x();
    if (x > centre_ + half_range_) direction_ = -1.0f;
    if (x < centre_ - half_range_) direction_ = 1.0f;
    shuttle_->setLinearVelocity(btVector3(direction_ * speed_, shuttle_->getLinearVelocity().y(), 0));
    // With no substeps allowed, Bullet advances by exactly the time given instead of keeping a
    // clock of its own.
    world_.stepSimulation(kStep, 0);
    // The checkpoints the shuttle overlaps now; those it did not overlap before are entered.
    now_.clear();
    for (int i = 0, n = dispatcher_.getNumManifolds(); i < n; ++i) {
      const btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
      const btCollisionObject* other = m->getBody0() == shuttle_ ? m->getBody1() : m->getBody0();
      if ((m->getBody0() != shuttle_ && m->getBody1() != shuttle_) ||
          !std::binary_search(checkpoints_.begin(), checkpoints_.end(), other))
        continue;
      // Bullet keeps a manifold for pairs whose bounding boxes merely come near, so an overlap
      // counts only when some contact has a distance of zero or less.
      for (int k = 0; k < m->getNumContacts(); ++k)
        if (m->getContactPoint(k).getDistance() <= 0) {
          now_.push_back(other);
          break;
        }
    }
    // Staying inside a checkpoint counts once: it is an enter only if the previous step's list
    // lacks it. The swap then makes this step's list the previous one and reuses the other's
    // memory.
    for (const btCollisionObject* cp : now_)
      if (std::find(inside_.begin(), inside_.end(), cp) == inside_.end()) ++enters_;
    inside_.swap(now_);
  }

  // The order matters: the world is built from the four members above it and must be destroyed
  // before them.
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  std::vector<std::unique_ptr<btCollisionObject>> objects_;  // removed from the world before the world goes
  std::vector<const btCollisionObject*> checkpoints_, inside_, now_;
  std::vector<Crate> crates_;
  btRigidBody* shuttle_ = nullptr;
  float speed_ = 0, half_range_ = 0, centre_ = 0, direction_ = 1;
  float time_ = 0, pending_ = 0;
  int enters_ = 0;
};

// The library may call this several times with growing iteration counts, so the shared total is
// zeroed each time. Enters are counted from the warm-up on, which is why its frames join the
// divisor: 880 timed frames and 120 before them make 1,000.
void Game(benchmark::State& state, const char* scene) {
  furrow::set_log_echo(false);
  furrow::register_bench_types();
  furrow::HostOptions o;
  o.prefs_file = ":memory:";
  furrow::Host host(o);
  host.start();
  host.load(scene_file(scene).string());
  furrow::BenchShuttle::total_enters = 0;
  for (int i = 0; i < kWarmUp; ++i) host.step();
  for (auto _ : state) host.step();
  const double frames = static_cast<double>(state.iterations() + kWarmUp);
  state.counters["enters_per_1000_frames"] = furrow::BenchShuttle::total_enters * 1000.0 / frames;
}

// Warm-up and counter match Game's, so the two rates can be compared as a check that both did the
// same physics.
void Plain(benchmark::State& state, const char* scene) {
  PlainBullet plain(scene_file(scene));
  for (int i = 0; i < kWarmUp; ++i) plain.frame();
  for (auto _ : state) plain.frame();
  const double frames = static_cast<double>(state.iterations() + kWarmUp);
  state.counters["enters_per_1000_frames"] = plain.enters() * 1000.0 / frames;
}

// The name serves both as the benchmark's label and as the scene's file name: busy_small reads
// busy_small.scene.json.
#define FURROW_SIDE_BY_SIDE(name)                                                                  \
  BENCHMARK_CAPTURE(Game, name, #name ".scene.json")->Unit(benchmark::kMicrosecond)->MinTime(1.0); \
  BENCHMARK_CAPTURE(Plain, name, #name ".scene.json")->Unit(benchmark::kMicrosecond)->MinTime(1.0)

FURROW_SIDE_BY_SIDE(busy_small);
FURROW_SIDE_BY_SIDE(busy_large);
FURROW_SIDE_BY_SIDE(small);
FURROW_SIDE_BY_SIDE(large);

}  // namespace

BENCHMARK_MAIN();
