/*
 * Checks how tweens move an object's scale or fade over time, and the easing curve they follow. A
 * tween is started by a free function on an object, then moved on by running frames of the
 * fixture's world, and the tests read both the property and the number of tweens still running.
 * Starting values come from the scene loaded before each fixture test, so the expected numbers
 * depend on it.
 */
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Widgets.h"

namespace furrow {
namespace {

using testing::SceneFixture;

// Times outside 0 to 1 are clamped, so a frame that overshoots the end cannot push a value past
// its target.
TEST(Easing, StartsAtZeroEndsAtOneAndOnlyRises) {
  EXPECT_FLOAT_EQ(default_ease(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(default_ease(1.0f), 1.0f);
  EXPECT_FLOAT_EQ(default_ease(-3.0f), 0.0f);
  EXPECT_FLOAT_EQ(default_ease(7.0f), 1.0f);
  EXPECT_FLOAT_EQ(default_ease(0.5f), 0.75f);  // eases out: past half-way at half time
  // The loop starts at 1 because the value at 0 is itself 0 and would fail the strict comparison.
  float last = 0;
  for (int i = 1; i <= 100; ++i) {
    float e = default_ease(static_cast<float>(i) / 100.0f);
    EXPECT_GT(e, last);
    last = e;
  }
}

class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Overlay starts opaque and Dialog at scale 2; Group has two things that could fade and Plain
    // has none.
    f.load(R"({"objects": [
      {"name": "Overlay", "components": [{"class": "Image", "colour": [0, 0, 0, 1]}]},
      {"name": "Group", "components": [{"class": "CanvasGroup"}, {"class": "Image"}]},
      {"name": "Dialog", "scale": [2, 2, 2]},
      {"name": "Plain"}]})");
  }
  float overlay_alpha() { return f.get<Image>("Overlay").colour.a; }
  Vec3 dialog_scale() { return f.at("Dialog").transform().local_scale(); }
  SceneFixture f;
};

TEST_F(TweenTest, ScaleMovesWithTheEasingAndLandsExactlyOnTime) {
  tween_scale(f.at("Dialog"), {1, 1, 1}, 0.2f);
  f.advance(0.1);
  // Half the time gives 0.75 of the way from 2 to 1, so about 1.25.
  EXPECT_NEAR(dialog_scale().x, 2.0f - default_ease(0.5f), 1e-3);
  EXPECT_NEAR(dialog_scale().z, 2.0f - default_ease(0.5f), 1e-3);
  f.advance(0.1);
  EXPECT_EQ(dialog_scale(), (Vec3{1, 1, 1}));
  // A finished tween is removed, not kept at its end value.
  EXPECT_EQ(f.tweens().count(), 0u);
}

TEST_F(TweenTest, TweensRunOnScaledTime) {
  f.world().set_time_scale(0.5f);
  tween_alpha(f.at("Overlay"), 0.0f, 0.2f);
  f.step(12);  // 0.2 s of real time, 0.1 s of game time
  EXPECT_NEAR(overlay_alpha(), 1.0f - default_ease(0.5f), 1e-3);
  // Sixty more steps are a second of real time but only a millionth of a second of game time, so
  // the fade stays put.
  f.world().set_time_scale(0.000001f);  // frozen at a panel
  f.step(60);
  EXPECT_NEAR(overlay_alpha(), 1.0f - default_ease(0.5f), 1e-3);
}

TEST_F(TweenTest, ANewTweenOfTheSamePropertyReplacesTheOlderOne) {
  tween_alpha(f.at("Overlay"), 0.0f, 1.0f);
  f.advance(0.5);
  float half = overlay_alpha();
  ASSERT_LT(half, 1.0f);
  tween_alpha(f.at("Overlay"), 1.0f, 0.1f);  // back to opaque, from where the fade got to
  // The count shows that the older fade was replaced at once, before any frame ran.
  EXPECT_EQ(f.tweens().count(), 1u);
  f.step();
  EXPECT_GT(overlay_alpha(), half);
  // Long enough for the older fade, with half a second left, to have reached 0 had it survived.
  f.advance(1.0);
  EXPECT_FLOAT_EQ(overlay_alpha(), 1.0f);  // the older fade to 0 did not finish after it
}

TEST_F(TweenTest, ScaleAndXScaleAreOnePropertyAndAlphaIsAnother) {
  tween_scale(f.at("Dialog"), {0, 0, 0}, 0.2f);
  tween_alpha(f.at("Group"), 0.0f, 0.2f);
  tween_scale_x(f.at("Dialog"), 3.0f, 0.2f);  // replaces the zoom; y and z stay where they are
  EXPECT_EQ(f.tweens().count(), 2u);
  EXPECT_TRUE(f.tweens().running(f.at("Dialog"), TweenProperty::Scale));
  f.advance(0.3);
  // No frame ran between the two calls, so y and z still have their starting 2 and not the zoom's
  // 0.
  EXPECT_EQ(dialog_scale(), (Vec3{3, 2, 2}));
  EXPECT_FLOAT_EQ(f.get<CanvasGroup>("Group").alpha, 0.0f);
  EXPECT_FLOAT_EQ(f.get<Image>("Group").colour.a, 1.0f);  // the group fades, not the image below it
}

TEST_F(TweenTest, ATweenKeepsRunningOnAnInactiveObjectAndEndsWithADestroyedOne) {
  tween_scale(f.at("Dialog"), {1, 1, 1}, 0.2f);
  f.at("Dialog").set_active(false);
  f.advance(0.2);
  EXPECT_EQ(dialog_scale(), (Vec3{1, 1, 1}));

  tween_alpha(f.at("Overlay"), 0.0f, 0.2f);
  f.world().destroy(f.at("Overlay"));
  // Two steps are far short of the 0.2 s fade, which takes 12, so the tween goes because its
  // object did and not because it ran out.
  f.step(2);
  EXPECT_EQ(f.tweens().count(), 0u);
  EXPECT_EQ(f.world().find_path("Overlay"), nullptr);
}

TEST_F(TweenTest, NothingToFadeIsReportedAndAZeroDurationSetsAtOnce) {
  tween_alpha(f.at("Plain"), 0.0f, 0.2f);
  EXPECT_TRUE(f.log().contains("TWEEN: 'Plain' has no canvas group, image or text to fade"));
  EXPECT_EQ(f.tweens().count(), 0u);
  tween_scale_x(f.at("Dialog"), 0.5f, 0.0f);
  // No frame has run since the call, so the value was set inside it.
  EXPECT_EQ(dialog_scale(), (Vec3{0.5f, 2, 2}));
}

// The world is built by hand because the fixture's world has a tween system. The end value must
// still arrive, here 0.7 at once despite the 0.2 s duration, so callers end up in the right state.
TEST(TweenWithoutSystem, JumpsToTheEndValueAndSaysSo) {
  LogCapture log;
  World world;
  SceneObject& o = world.create_object("Bar");
  tween_scale_x(o, 0.7f, 0.2f);
  EXPECT_FLOAT_EQ(o.transform().local_scale().x, 0.7f);
  EXPECT_TRUE(log.contains_text("no tween system in this world: 'Bar'"));
}

}  // namespace
}  // namespace furrow
