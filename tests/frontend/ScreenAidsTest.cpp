#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "frontend/AudioManager.h"
#include "frontend/AutoType.h"
#include "platform/audio/Audio.h"
#include "platform/input/Input.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Widgets.h"

namespace furrow {
namespace {

using testing::SceneFixture;

class AutoTypeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f.load(R"({"objects": [{"name": "Typer", "components": [{"class": "AutoType"}]},
      {"name": "Label", "components": [{"class": "Text", "text": "old"}]}]})");
    f.step();
  }
  std::string shown() { return f.get<Text>("Label").text; }
  RoutineHandle type(const std::string& message) {
    return f.get<AutoType>("Typer").typeText(Ref<Text>(f.get<Text>("Label")), message);
  }
  SceneFixture f;
};

TEST_F(AutoTypeTest, EachLetterWaitsAFrameAndTheLetterPause) {
  // 0.2 s is 12 frames; each letter then waits one frame more.
  RoutineHandle run = type("abc");
  EXPECT_EQ(shown(), "a");  // at once
  f.step(12);
  EXPECT_EQ(shown(), "a");
  f.step();
  EXPECT_EQ(shown(), "ab");  // one frame plus 0.2 s
  f.step(12);
  EXPECT_EQ(shown(), "ab");
  f.step();
  EXPECT_EQ(shown(), "abc");  // two frames plus 0.4 s
  f.step(12);
  EXPECT_TRUE(f.world().routine_running(run));
  f.step();
  EXPECT_FALSE(f.world().routine_running(run));  // one frame plus 0.2 s after the last letter
  EXPECT_EQ(shown(), "abc");
}

TEST_F(AutoTypeTest, TextPutInMeanwhileStaysInFrontAndTheCurrentPauseCounts) {
  type("xyz");
  f.get<Text>("Label").set_text("> x");
  f.step();                                      // the first 0.2 s pause begins
  f.get<AutoType>("Typer").letterPause = 0.05f;  // read at each pause: the next one is shorter
  f.step(12);
  EXPECT_EQ(shown(), "> xy");
  f.step(3);  // the frame, then 0.05 s (3 frames)
  EXPECT_EQ(shown(), "> xy");
  f.step();
  EXPECT_EQ(shown(), "> xyz");
}

TEST_F(AutoTypeTest, AnEmptyMessageEndsAtOnceWithTheWidgetEmpty) {
  RoutineHandle run = type("");
  EXPECT_EQ(shown(), "");
  EXPECT_FALSE(f.world().routine_running(run));
}

TEST_F(AutoTypeTest, ASecondRunBesideTheFirstTypesIntoTheSameText) {
  type("ab");
  type("cd");  // empties the text, and both runs go on
  EXPECT_EQ(shown(), "c");
  f.step(13);
  EXPECT_EQ(shown(), "cbd");
}

TEST_F(AutoTypeTest, ALetterOfSeveralBytesIsNeverSplit) {
  type("é!");
  EXPECT_EQ(shown(), "é");
  f.step(13);
  EXPECT_EQ(shown(), "é!");
}

TEST(LoadingSpinner, TurnsHalfATurnPerSecondAt180AndStopsWhenPlayIsFrozen) {
  SceneFixture f;
  f.load(R"({"objects": [{"name": "Icon", "components": [{"class": "moveloading", "Speed": 180}]}]})");
  f.step();  // starts; its first turn comes with this frame
  Quat start = f.at("Icon").transform().local_rotation();
  f.advance(0.5);
  EXPECT_NEAR(angle_between(start, f.at("Icon").transform().local_rotation()), 90.0f, 0.05f);
  f.advance(0.5);
  Quat after_second = f.at("Icon").transform().local_rotation();
  EXPECT_NEAR(angle_between(start, after_second), 180.0f, 0.05f);
  EXPECT_NEAR(angle_between(start * Quat::axis_angle({0, 0, 1}, 180), after_second), 0.0f, 0.05f);  // about z
  f.world().set_time_scale(0.000001f);
  f.advance(0.0001);  // 100 real seconds at this scale turn it by 0.018 degrees
  EXPECT_NEAR(angle_between(after_second, f.at("Icon").transform().local_rotation()), 0.018f, 0.005f);
}

TEST(AudioManagerTest, PlaysTheStartSoundOnItsSourceAndTheMusicOnItsOwn) {
  SceneFixture f;
  f.load(R"({"objects": [{"name": "Audio", "components": [{"class": "AudioManager", "StartSound": "start.wav",
      "Source": "Audio/Fx", "BackGroundMusic": "Audio/Music"}],
    "children": [{"name": "Fx", "components": [{"class": "AudioSource", "clip": "click.wav"}]},
                 {"name": "Music", "components": [{"class": "AudioSource", "clip": "theme.ogg", "loop": true}]}]}]})");
  f.step();
  auto& manager = f.get<AudioManager>("Audio");
  manager.PlayStartSound();
  EXPECT_EQ(f.get<AudioSource>("Audio/Fx").clip, "start.wav");
  EXPECT_EQ(f.get<AudioSource>("Audio/Fx").times_started(), 1);
  EXPECT_EQ(f.get<AudioSource>("Audio/Music").times_started(), 0);
  manager.BackGroundMusicStart();
  EXPECT_EQ(f.get<AudioSource>("Audio/Music").times_started(), 1);
  EXPECT_EQ(f.get<AudioSource>("Audio/Music").clip, "theme.ogg");
}

TEST(ScreenshotKey, SavesSsPngAtTwiceTheResolutionOnEachPressOfA) {
  SceneFixture f;
  Input input;
  input.attach(f.world());
  f.load(R"({"objects": [{"name": "Debug", "components": [{"class": "Test"}]}]})");
  f.step();

  // Headless: there is nothing to capture, and that is said.
  input.press(Key::A);
  f.step();
  EXPECT_TRUE(f.log().contains("SCREEN: warning: no screen to capture: 'ss.png' not saved"));

  std::vector<std::pair<std::string, int>> saved;
  f.ui().screen().set_capture([&](const std::string& file, int scale) {
    saved.emplace_back(file, scale);
    return true;
  });
  f.step(3);
  EXPECT_TRUE(saved.empty());  // only the frame in which A goes down
  input.press(Key::A);
  f.step();
  input.press(Key::A);
  f.step();
  EXPECT_EQ(saved, (std::vector<std::pair<std::string, int>>{{"ss.png", 2}, {"ss.png", 2}}));
}

}  // namespace
}  // namespace furrow
