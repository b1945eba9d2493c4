/*
 * Tests routines, which are coroutines that wait on world time, frames or conditions, and delayed
 * calls made by operation name. Stages supplies small routines and operations that append to a
 * list, and RoutineFixture gives each test its own world with one Stages on an active object. The
 * tests step or advance that world and look at the list. Both mechanisms follow the time scale,
 * but they differ on deactivation: it ends a routine, while a delayed call still arrives.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "SceneFixture.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

using furrow::testing::SceneFixture;

namespace furrow {
namespace {

class Stages : public Behaviour {
  FURROW_BEHAVIOUR(Stages)
 public:
  std::vector<std::string> seen;
  std::vector<std::string>* out = &seen;  // where operations write (outlives the behaviour in some tests)
  Routine two_stages(double seconds) {
    seen.push_back("first");
    co_await wait_seconds(seconds);
    seen.push_back("second");
  }
  Routine throws_after_a_frame() {
    seen.push_back("before");
    co_await next_frame();
    throw std::runtime_error("the wheat ran out");
  }
  // Takes a pointer because the test changes the flag while the routine waits; the bool has to
  // outlive that wait.
  Routine until_flag(const bool* flag) {
    co_await wait_until([flag] { return *flag; });
    seen.push_back("flag");
  }
  Routine frames(int n) {
    for (int i = 0; i < n; ++i) {
      seen.push_back("frame " + std::to_string(time().frame));
      co_await next_frame();
    }
  }
  Routine wait_then_note(double seconds) {
    co_await wait_seconds(seconds);
    out->push_back("resumed");
  }
  void showNext() { out->push_back("showNext"); }
  void ShowNext() { out->push_back("ShowNext"); }
};
void Stages::reflect(Reflector<Stages>& r) {
  r.operation("showNext", &Stages::showNext).operation("ShowNext", &Stages::ShowNext);
}
FURROW_IMPLEMENT(Stages)

struct RoutineFixture : ::testing::Test {
  SceneFixture f;
  // Members are initialised in the order they are declared: obj needs the world in f, and s needs
  // obj.
  SceneObject& obj = f.world().create_object("Owner");
  Stages& s = obj.add_component<Stages>();
};

TEST_F(RoutineFixture, StartingRunsTheFirstStageAtOnce) {
  s.start_routine(s.two_stages(1.0));
  EXPECT_EQ(s.seen, std::vector<std::string>{"first"});
}

TEST_F(RoutineFixture, ScaledWaitsFollowTheTimeScale) {
  s.start_routine(s.two_stages(1.0));
  // 0.98 s falls short of the 1 s wait; the next 0.05 s brings the total to 1.03 s, just past it.
  f.advance(0.98);
  EXPECT_EQ(s.seen.size(), 1u);
  f.advance(0.05);
  EXPECT_EQ(s.seen.back(), "second");
}

TEST_F(RoutineFixture, ATinyTimeScaleHoldsAWaitingRoutine) {
  s.start_routine(s.two_stages(1.0));
  f.world().set_time_scale(0.000001f);
  // At this scale ten real seconds add only 0.00001 s of scaled time, so the 1 s wait has hardly
  // begun.
  f.step(600);  // ten real seconds
  EXPECT_EQ(s.seen.size(), 1u);
  f.world().set_time_scale(1.0f);
  f.advance(1.0);
  EXPECT_EQ(s.seen.back(), "second");
}

TEST_F(RoutineFixture, AStoppedRoutineNeverResumes) {
  RoutineHandle h = s.start_routine(s.two_stages(0.1));
  s.stop_routine(h);
  f.advance(1.0);
  EXPECT_EQ(s.seen, std::vector<std::string>{"first"});
  EXPECT_FALSE(f.world().routine_running(h));
}

TEST_F(RoutineFixture, AnExceptionEndsOnlyThatRoutineAndIsLogged) {
  s.start_routine(s.throws_after_a_frame());
  // Runs on the same behaviour as the throwing routine, so its "second" shows that the exception
  // didn't stop its neighbour.
  s.start_routine(s.two_stages(0.5));
  f.advance(1.0);
  EXPECT_EQ(s.seen, (std::vector<std::string>{"before", "first", "second"}));
  EXPECT_TRUE(f.log().contains("GAME: Stages on 'Owner' routine: the wheat ran out"));
}

TEST_F(RoutineFixture, RoutinesEndWithTheirObject) {
  struct Case {
    const char* what;
    std::function<void(World&, SceneObject&)> end;
  };
  for (const Case& c : {Case{"destroyed", [](World&w, SceneObject&o) { w.destroy(o); }},
                        Case{"deactivated", [](World&, SceneObject&o) { o.set_active(false); }}}) {
    std::vector<std::string> notes;
    SceneObject& o = f.world().create_object(std::string("Owner ") + c.what);
    ObjectRef ref = o;
    Stages& st = o.add_component<Stages>();
    // In the destroyed case the behaviour's own list is gone before the check, so the notes go to
    // a vector owned by the test.
    st.out = &notes;
    st.start_routine(st.wait_then_note(0.5));
    c.end(f.world(), o);
    f.step();
    if (ref) ref->set_active(true);  // coming back does not bring the routine back
    f.advance(1.0);
    EXPECT_TRUE(notes.empty()) << c.what;
  }
}

TEST_F(RoutineFixture, WaitingOneFrameResumesInTheNextFrame) {
  f.step();
  std::uint64_t start = f.world().time().frame;
  // The first line is written by start_routine itself, before any further step, so it carries the
  // frame number just read.
  s.start_routine(s.frames(3));
  f.step(3);
  EXPECT_EQ(s.seen, (std::vector<std::string>{"frame " + std::to_string(start), "frame " + std::to_string(start + 1),
                                              "frame " + std::to_string(start + 2)}));
}

TEST_F(RoutineFixture, AConditionIsTestedOnceAFrame) {
  bool flag = false;
  s.start_routine(s.until_flag(&flag));
  f.step(5);
  EXPECT_TRUE(s.seen.empty());
  flag = true;
  f.step();
  EXPECT_EQ(s.seen, std::vector<std::string>{"flag"});
}

TEST_F(RoutineFixture, AnInactiveObjectCannotStartARoutine) {
  obj.set_active(false);
  // Calling two_stages makes the routine without running it. Its first stage would come from
  // start_routine, so a refused start leaves the list empty.
  EXPECT_FALSE(s.start_routine(s.two_stages(0.1)));
  EXPECT_TRUE(s.seen.empty());
  EXPECT_TRUE(f.log().contains_text("can't start a routine while the object is inactive"));
}

TEST_F(RoutineFixture, DelayedCallsReachOperationsByCaseSensitiveName) {
  // Queued before the call that is due earlier, so the final list shows that due time decides the
  // order: one call has run at 0.15 s, both at 0.25 s.
  s.call_later("ShowNext", 0.2f);
  s.call_later("showNext", 0.1f);
  s.call_later("shownext", 0.1f);
  // No time has passed yet: an unknown name is reported when the call is queued, not when it falls
  // due.
  EXPECT_TRUE(f.log().contains("CALL: Stages on 'Owner' has no operation 'shownext'"));
  f.advance(0.15);
  EXPECT_EQ(s.seen, std::vector<std::string>{"showNext"});
  f.advance(0.1);
  EXPECT_EQ(s.seen, (std::vector<std::string>{"showNext", "ShowNext"}));
}

TEST_F(RoutineFixture, DelayedCallsRunOnInactiveObjectsButNotOnDestroyedOnes) {
  s.call_later("showNext", 0.1f);
  obj.set_active(false);
  f.advance(0.2);
  EXPECT_EQ(s.seen, std::vector<std::string>{"showNext"});
  std::vector<std::string> notes;
  SceneObject& gone = f.world().create_object("Gone");
  Stages& g = gone.add_component<Stages>();
  g.out = &notes;
  g.call_later("showNext", 0.1f);
  f.world().destroy(gone);
  f.advance(0.2);
  EXPECT_TRUE(notes.empty());
}

TEST_F(RoutineFixture, DelayedCallsUseScaledTime) {
  s.call_later("showNext", 0.2f);
  f.world().set_time_scale(0.0001f);
  // 120 steps are two real seconds, or 0.0002 s at this scale, far short of the 0.2 s delay.
  f.step(120);
  EXPECT_TRUE(s.seen.empty());
  f.world().set_time_scale(1.0f);
  f.advance(0.21);
  EXPECT_EQ(s.seen, std::vector<std::string>{"showNext"});
}

}  // namespace
}  // namespace furrow
