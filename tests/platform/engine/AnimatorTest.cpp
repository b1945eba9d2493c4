// The animator's clips that move things rather than figures: a bin or a trailer bed
// that tips and swings while its animator is enabled, and grain that rises into place
// each time it is shown.
#include <gtest/gtest.h>

#include <cmath>

#include "SceneFixture.h"
#include "platform/anim/Animator.h"

namespace furrow::testing {
namespace {

// How far a rotation has turned its object's up vector towards the back (-z), in degrees.
float tipped_back(const Quat& q) {
  // An upright object gives 0. One whose up vector has become (0, 0.64, -0.77) gives atan2(0.77,
  // 0.64), about 50 degrees; a tip towards +z comes out negative.
  Vec3 up = q.rotate({0, 1, 0});
  return std::atan2(-up.z, up.y) * 180.0f / 3.14159265f;
}

TEST(AnimatorTip, TheBinStandsUntilEnabledThenTipsBackOverItsHingeAndSwingsWhileItPours) {
  SceneFixture f;
  f.load(R"({"objects": [{"name": "Tractor", "children": [
    {"name": "Bin", "position": [0, 1.5, -2], "components": [
      {"class": "Animator", "controller": "unload", "enabled": false, "pivot": [0, -0.5, -0.6], "reach": 50}]}]}]})");
  Transform& bin = f.at("Tractor/Bin").transform();
  // Taken while the bin is at rest: (0, 1.5, -2) plus (0, -0.5, -0.6) is (0, 1, -2.6) in the
  // tractor's space. The same local point is turned into world space again once the bin has
  // tipped.
  const Vec3 hinge = bin.to_world({0, -0.5, -0.6});
  f.advance(5);
  EXPECT_EQ(bin.local_rotation(), Quat::identity()) << "a disabled animator plays nothing";
  EXPECT_EQ(bin.local_position(), (Vec3{0, 1.5, -2}));

  f.get<Animator>("Tractor/Bin").set_enabled(true);
  f.advance(1);
  const float early = tipped_back(bin.rotation());
  EXPECT_GT(early, 20.0f) << "tips backwards, so the load pours out behind";
  // The hinge is not the bin's origin, so a turn alone would carry it away. The animator has to
  // move the bin's position along with its rotation to hold this point still.
  EXPECT_LT(distance(bin.to_world({0, -0.5, -0.6}), hinge), 1e-3f) << "about its hinge, which stays put";

  // Sampled at several moments while it works: five seconds later it never stands as it did.
  float lowest = 90, highest = -90;
  // Each round compares two angles 5 s apart, then moves on a further 0.37 s so that the next
  // round meets the swing at another moment. A bin that had come to rest would show a difference
  // near 0 and fail.
  for (int i = 0; i < 8; ++i) {
    float before = tipped_back(bin.rotation());
    f.advance(5);
    float after = tipped_back(bin.rotation());
    EXPECT_GT(std::fabs(after - before), 0.5f) << "at " << i;
    lowest = std::min(lowest, after);
    highest = std::max(highest, after);
    f.advance(0.37);
  }
  // With a reach of 50 the samples have to spread over more than 8 degrees yet stay between 35 and
  // 65, which is 15 to either side of the full tip.
  EXPECT_GT(highest - lowest, 8.0f) << "it swings";
  EXPECT_LT(highest, 65.0f) << "about its full tip, not over";
  EXPECT_GT(lowest, 35.0f);
}

TEST(AnimatorTip, ATrailerOnItsBodyStaysAndTipsTheBedAndLoadItNamesOverItsWheels) {
  SceneFixture f;
  f.load(R"({"objects": [{"name": "Trailer", "position": [3, 0, 0], "components": [
      {"class": "Animator", "controller": "tip", "parts": ["./Look", "./Load"], "pivot": [0, 0, -4], "reach": 30}],
    "children": [
      {"name": "Look", "children": [{"name": "Bed", "position": [0, 0.5, -2]}, {"name": "WheelL", "position": [-1, 0, -2]},
                                    {"name": "Drawbar", "position": [0, 0.3, 0.5]}]},
      {"name": "Load", "position": [0, 1, -2]}, {"name": "Hitch", "position": [0, 0.3, 0.5]}]}]})");
  f.advance(3);
  // The animator sits on the trailer itself but turns the parts it names, so the trailer's own
  // pose has to stay exactly as loaded.
  EXPECT_EQ(f.at("Trailer").transform().rotation(), Quat::identity());
  EXPECT_EQ(f.at("Trailer").transform().position(), (Vec3{3, 0, 0}));
  struct Case {
    const char* part;
    bool tips;
    float rest_height;
  };
  // WheelL and Drawbar lie below the named Look and still have to stay, so naming a part does not
  // tip everything under it. Hitch is not named at all.
  for (const Case& c :
       {Case{"Trailer/Look/Bed", true, 0.5f}, Case{"Trailer/Load", true, 1}, Case{"Trailer/Look/WheelL", false, 0},
        Case{"Trailer/Look/Drawbar", false, 0.3f}, Case{"Trailer/Hitch", false, 0.3f}}) {
    SCOPED_TRACE(c.part);
    const Transform& t = f.at(c.part).transform();
    if (c.tips) {
      EXPECT_GT(tipped_back(t.rotation()), 20.0f);
      // The pivot is 2 m behind the bed and the load. At 30 degrees the bed's origin rises from
      // 0.5 to 0.5 cos 30 + 2 sin 30, about 1.43, well over the 1.0 asked for.
      EXPECT_GT(t.position().y, c.rest_height + 0.5f) << "its front end rises about the rear hinge";
    } else {
      EXPECT_EQ(t.local_rotation(), Quat::identity()) << "the running gear and what it does not name stay";
      EXPECT_FLOAT_EQ(t.position().y, c.rest_height);
    }
  }
}

TEST(AnimatorFill, GrainRisesIntoPlaceEachTimeItIsShownThenStands) {
  SceneFixture f;
  f.load(R"({"objects": [{"name": "Bin", "children": [
    {"name": "Grain", "active": false, "position": [0, 0.45, 0], "components": [
      {"class": "Animator", "controller": "fill", "reach": 0.4, "seconds": 4}]}]}]})");
  SceneObject& grain = f.at("Bin/Grain");
  auto height = [&] { return grain.transform().local_position().y; };
  // The second round shows that the clip starts over, and that the resting height is still 0.45
  // after a full run and a hide.
  for (int shown = 0; shown < 2; ++shown) {
    SCOPED_TRACE(shown);
    grain.set_active(true);
    // No frame has run since set_active, so showing the object must itself put the grain at 0.45 -
    // 0.4 = 0.05. Otherwise it could be seen in its final place before it starts to rise.
    EXPECT_NEAR(height(), 0.05f, 1e-4f) << "it starts low the moment it is shown";
    f.advance(1);
    float at_one = height();
    f.advance(1);
    EXPECT_GT(at_one, 0.05f);
    EXPECT_GT(height(), at_one + 0.02f) << "still rising";
    // This brings the time shown to 4.5 s, past the clip's 4 s.
    f.advance(2.5);
    EXPECT_NEAR(height(), 0.45f, 1e-4f) << "in its place";
    f.advance(1);
    EXPECT_NEAR(height(), 0.45f, 1e-4f) << "and there it stays";
    grain.set_active(false);
  }
}

TEST(AnimatorClips, AControllerWithNoClipIsLoggedWithItsObjectAndMovesNothing) {
  SceneFixture f;
  f.load(R"({"objects": [{"name": "Gate", "components": [{"class": "Animator", "controller": "swing"}],
    "children": [{"name": "LegL", "position": [0, 1, 0]}]}]})");
  f.advance(1);
  EXPECT_TRUE(f.log().contains_text("ANIM: warning: 'Gate' Animator.controller: no clip called 'swing'"))
      << ::testing::PrintToString(f.log().lines());
  // The unknown clip is a warning, not a failed load: the scene still runs and the leg keeps its
  // rotation.
  EXPECT_EQ(f.at("Gate/LegL").transform().local_rotation(), Quat::identity());
}

}  // namespace
}  // namespace furrow::testing
