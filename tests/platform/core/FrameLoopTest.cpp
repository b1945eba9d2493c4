/*
 * Pins down the order of the stages in a World's frame and the life cycle of its behaviours, from
 * creation to destruction. Recorder behaviours and a StageRecorder system append to one shared
 * journal, so the positions of its lines show how their calls interleave. The tests build a scene
 * through SceneFixture, step frames and then examine the journal, often clearing it in between to
 * drop the lines of the set-up. A system is added by pointer to a local variable and has to be
 * removed before that variable goes.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "SceneFixture.h"
#include "platform/core/World.h"

using furrow::testing::journal;
using furrow::testing::Recorder;
using furrow::testing::SceneFixture;

namespace furrow {
namespace {

// A system that writes its stages into the same journal.
class StageRecorder : public FrameSystem {
 public:
  void deliver(World&) override { journal().push_back("sys.deliver"); }
  void sample_input(World&) override { journal().push_back("sys.input"); }
  void physics_step(World&, float) override { journal().push_back("sys.physics"); }
  void animate(World&) override { journal().push_back("sys.animate"); }
  void late_animate(World&) override { journal().push_back("sys.late_animate"); }
  void gui(World&) override { journal().push_back("sys.gui"); }
  void draw(World&) override { journal().push_back("sys.draw"); }
};

class Waiter : public Behaviour {
  FURROW_BEHAVIOUR(Waiter)
 public:
  // One line is written before the wait and one after it, so the journal shows where in a frame a
  // waiting routine is resumed.
  Routine wait_a_frame() {
    journal().push_back("routine.begin");
    co_await next_frame();
    journal().push_back("routine.after_frame");
  }
};
void Waiter::reflect(Reflector<Waiter>&) {}
FURROW_IMPLEMENT(Waiter)

class FrameLoop : public ::testing::Test {
 protected:
  // The journal is one static vector for the whole process, so without this the lines of an
  // earlier test would still be in it.
  void SetUp() override { journal().clear(); }
};
using Lifecycle = FrameLoop;

TEST_F(FrameLoop, RunsEachStageInTheDocumentedOrder) {
  SceneFixture f;
  StageRecorder sys;
  f.world().add_system(&sys);
  f.load(R"({"objects": [{"name": "A", "components": [{"class": "Recorder"}]}]})");
  EXPECT_EQ(journal(), (std::vector<std::string>{"A.create", "A.enable"})) << "creation runs on_create, then on_enable";
  journal().clear();
  // A frame of 0.025 s runs exactly one 0.02 s physics step.
  f.world().step_frame(0.025f);
  // on_start runs after the input stage but before the physics step, so a behaviour has started
  // when its first physics hook arrives. In the physics and gui stages the behaviour's hook comes
  // before the system's.
  std::vector<std::string> want = {"sys.deliver", "sys.input",        "A.start", "A.physics", "sys.physics", "A.update",
                                   "sys.animate", "sys.late_animate", "A.gui",   "sys.gui",   "sys.draw"};
  EXPECT_EQ(journal(), want);
  journal().clear();
  f.world().step_frame(0.025f);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "A.start"), 0) << "on_start fires once";
  // sys is declared after f and so is destroyed first; without this the world would be left with a
  // pointer to a dead system.
  f.world().remove_system(&sys);
}

TEST_F(FrameLoop, DelayedCallsAndRoutinesRunAfterUpdateAndBeforeTweens) {
  SceneFixture f;
  StageRecorder sys;
  f.load(R"({"objects": [{"name": "A", "components": [{"class": "Recorder"}]}]})");
  f.step();
  auto& w = f.at("A").add_component<Waiter>();
  // A delay of 0 still leaves the call for the next frame. Had it run here, the clear below would
  // have dropped its line and the order checks would fail.
  f.at("A").get_component<Recorder>()->call_later("Ping", 0.0f);
  w.start_routine(w.wait_a_frame());
  f.world().add_system(&sys);
  journal().clear();
  f.step();
  // Gives the index of the first matching line, or the journal's size when there is none, so a
  // missing line counts as later than those present.
  auto pos = [&](const std::string& s) { return std::find(journal().begin(), journal().end(), s) - journal().begin(); };
  EXPECT_LT(pos("A.update"), pos("A.Ping"));
  EXPECT_LT(pos("A.Ping"), pos("routine.after_frame"));
  EXPECT_LT(pos("routine.after_frame"), pos("sys.animate"));
  f.world().remove_system(&sys);
}

TEST_F(FrameLoop, HooksAClassDoesNotOverrideAreNotCalledAgain) {
  SceneFixture f;
  f.load(R"({"objects": [{"name": "A", "components": [{"class": "Recorder", "physics": false}]}]})");
  f.step(3);
  // Recorder overrides every hook; a Waiter overrides none and must not disturb the loop.
  f.at("A").add_component<Waiter>();
  journal().clear();
  f.step(2);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "A.update"), 2);
}

// A behaviour that looks for another root's object when it is created.
class Finder : public Behaviour {
  FURROW_BEHAVIOUR(Finder)
 public:
  bool found = false;

 protected:
  // The lookup is made inside the hook, so it succeeds only if objects listed later in the scene
  // already exist when on_create runs.
  void on_create() override { found = world().find("LaterRoot") != nullptr; }
};
void Finder::reflect(Reflector<Finder>&) {}
FURROW_IMPLEMENT(Finder)

TEST_F(Lifecycle, OnCreateSeesEveryObjectOfItsScene) {
  SceneFixture f;
  // The scene text names Finder by class, so it has to be in the registry before the load.
  // Recorder is added by a static initialiser in its own source file.
  types().add(Finder::static_type());
  f.load(R"({"objects": [{"name": "First", "components": [{"class": "Finder"}]}, {"name": "LaterRoot"}]})");
  EXPECT_TRUE(f.get<Finder>("First").found);
}

TEST_F(Lifecycle, InactiveObjectsWaitForActivationBeforeAnyHook) {
  SceneFixture f;
  journal().clear();
  // Only P is marked inactive; C is held back through its parent.
  f.load(R"({"objects": [{"name": "P", "active": false, "children": [
                {"name": "C", "components": [{"class": "Recorder", "physics": false}]}]}]})");
  f.step();
  EXPECT_TRUE(journal().empty());
  f.at("P").set_active(true);
  // Checked without a step in between: activation itself runs on_create and on_enable, while
  // on_start waits for a frame.
  EXPECT_EQ(journal(), (std::vector<std::string>{"C.create", "C.enable"}));
  journal().clear();
  f.at("P").set_active(false);
  EXPECT_EQ(journal(), (std::vector<std::string>{"C.disable"}));
  journal().clear();
  f.at("P").set_active(true);
  f.step();
  EXPECT_EQ(journal(), (std::vector<std::string>{"C.enable", "C.start", "C.update", "C.gui"}))
      << "on_create once; on_start before the first frame it is active";
}

TEST_F(Lifecycle, DisabledBehaviourGetsNoFrameHooksButItsObjectStaysActive) {
  SceneFixture f;
  f.load(R"({"objects": [{"name": "A", "components": [{"class": "Recorder", "enabled": false, "physics": false}]}]})");
  journal().clear();
  f.step(2);
  EXPECT_TRUE(journal().empty());
  f.at("A").get_component<Recorder>()->set_enabled(true);
  f.step();
  EXPECT_EQ(journal(), (std::vector<std::string>{"A.enable", "A.start", "A.update", "A.gui"}));
}

TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheFrameAndTakesChildren) {
  SceneFixture f;
  f.load(R"({"objects": [{"name": "P", "components": [{"class": "Recorder", "physics": false}],
               "children": [{"name": "C", "components": [{"class": "Recorder", "physics": false}]}]}]})");
  f.step();
  // Handles are taken instead of plain references because they can still be tested after the
  // objects are gone.
  ObjectRef parent = f.at("P");
  ObjectRef child = f.at("P/C");
  journal().clear();
  f.world().destroy(*parent);
  EXPECT_TRUE(parent) << "still there until the frame ends";
  f.step();
  EXPECT_FALSE(parent);
  EXPECT_FALSE(child);
  for (const char* line : {"P.disable", "C.disable", "C.destroy", "P.destroy"})
    EXPECT_NE(std::find(journal().begin(), journal().end(), line), journal().end()) << line;
  auto pos = [&](const std::string& l) { return std::find(journal().begin(), journal().end(), l) - journal().begin(); };
  EXPECT_LT(pos("P.update"), pos("P.destroy")) << "the frame runs to its end before the object goes";
  EXPECT_LT(pos("P.disable"), pos("C.disable")) << "switched off parents first";
  EXPECT_LT(pos("C.destroy"), pos("P.destroy")) << "destroyed children first";
}

// In its first update it makes three recorded objects and destroys the middle one, which
// is let go at the end of that frame, still waiting for its first frame.
class Spawner : public Behaviour {
  FURROW_BEHAVIOUR(Spawner)
 protected:
  void on_update() override {
    // on_update runs again in later frames; the flag keeps it from making another three objects.
    if (done_) return;
    done_ = true;
    std::vector<SceneObject*> made;
    for (const char* name : {"X", "Y", "Z"}) {
      SceneObject& o = world().create_object(name);
      o.add_component<Recorder>().physics = false;
      made.push_back(&o);
    }
    world().destroy(*made[1]);
  }

 private:
  bool done_ = false;
};
void Spawner::reflect(Reflector<Spawner>&) {}
FURROW_IMPLEMENT(Spawner)

TEST_F(Lifecycle, ABehaviourGoneBeforeItsFirstFrameNeverStartsAndTheOthersStill) {
  SceneFixture f;
  f.world().create_object("Spawner").add_component<Spawner>();
  f.step(3);
  auto count = [&](const std::string& line) { return std::count(journal().begin(), journal().end(), line); };
  EXPECT_EQ(count("X.start"), 1);
  EXPECT_EQ(count("Z.start"), 1);
  EXPECT_EQ(count("Y.start"), 0);
  // Y was created, so it still gets its on_destroy even though it never started.
  EXPECT_EQ(count("Y.destroy"), 1);
  // Z is made during the first frame's update and misses that pass, so three steps give it two
  // updates.
  EXPECT_EQ(count("Z.update"), 2);
}

// Switched off at its end, a behaviour still finds its children.
class ChildCounter : public Behaviour {
  FURROW_BEHAVIOUR(ChildCounter)
 public:
  // Static, so that the test can read it after the behaviour has been destroyed. It stays -1 if
  // the hook never runs.
  static inline int seen_at_disable = -1;

 protected:
  // Gives 0 if the first child is already gone, 1 if that child has lost its own child, and 2 if
  // the subtree is whole.
  void on_disable() override { seen_at_disable = object().child(0) ? object().child(0)->child_count() + 1 : 0; }
};
void ChildCounter::reflect(Reflector<ChildCounter>&) {}
FURROW_IMPLEMENT(ChildCounter)

TEST_F(Lifecycle, ADestroyedSubtreeStaysWholeWhileItsDisableHooksRun) {
  SceneFixture f;
  SceneObject& root = f.world().create_object("Panel");
  SceneObject& child = f.world().create_object("Overlay", &root);
  f.world().create_object("Label", &child);
  root.add_component<ChildCounter>();
  f.world().destroy(root);
  f.step();
  EXPECT_EQ(ChildCounter::seen_at_disable, 2) << "the child and its own child were still there";
}

TEST_F(Lifecycle, AHandleToADestroyedObjectStaysEmptyWhenItsSlotIsReused) {
  SceneFixture f;
  SceneObject& a = f.world().create_object("A");
  ObjectRef ref = a;
  f.world().destroy(a);
  f.step();
  // B is created after A has been let go and may take over its slot. The handle has to tell the
  // two apart and not point at whatever lives there now.
  SceneObject& b = f.world().create_object("B");
  EXPECT_FALSE(ref);
  EXPECT_NE(ref.get(), &b);
}

TEST_F(Lifecycle, ReferencesIntoAWorldThatIsGoneTestFalse) {
  // Declared outside the inner block so that it outlives the fixture and its world.
  ObjectRef ref;
  {
    SceneFixture f;
    ref = f.world().create_object("A");
    EXPECT_TRUE(ref);
  }
  EXPECT_FALSE(ref);
  EXPECT_THROW(ref.require(), MissingReference);
}

TEST_F(Lifecycle, AHookThatThrowsIsLoggedWithItsObjectAndPlayGoesOn) {
  SceneFixture f;
  struct Thrower : Behaviour {
    // Borrows Recorder's type information instead of having its own, which is why the expected log
    // line says Recorder.
    const TypeInfo& type() const override { return Recorder::static_type(); }
    ObjectRef missing;
    int updates = 0;
    void on_update() override {
      // Counted before the throw, so a count of 2 shows that the hook is called again in the frame
      // after its first exception.
      ++updates;
      missing->set_active(false);  // empty reference
    }
  };
  auto& t = f.world().create_object("Holder").add_component<Thrower>();
  // An empty reference has no object to name, so the message quotes this field name instead.
  t.missing.set_field_name("missing");
  f.step(2);
  EXPECT_EQ(t.updates, 2);
  EXPECT_TRUE(f.log().contains("GAME: Recorder on 'Holder' on_update: field 'missing' has no object"));
}

}  // namespace
}  // namespace furrow
