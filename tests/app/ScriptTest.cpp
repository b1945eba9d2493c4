/*
 * Feeds script text to parse_script and ScriptRunner and checks what they report. The parser tests
 * need no game: they look at the commands made from good text and at the message for bad text. The
 * other tests use the ScriptedGame fixture, which starts a small scene; its play parses a text and
 * runs it on the fixture's host. The result tells whether the script held, the line it stopped at
 * and what was seen there. The host outlives a single play, so what one script does to the world
 * is still there for the next script of the same test.
 */
#include <gtest/gtest.h>

#include "OneSceneGame.h"
#include "Script.h"
#include "platform/core/Log.h"

namespace furrow {
namespace {

TEST(ScriptParser, ReadsEveryCommandAndQuotedTexts) {
  std::string err;
  auto s = parse_script(
      "# a comment\n"
      "wait 2.5\nframes 3\nclick Canvas/Menu/Play\nkey down Left\nkey up left\naxis Vertical -1\n"
      "drive-to Level0/CP1 30\nwalk-to Level1/Farmer\nset pref lock 4\ntap Canvas/Levels/Level3\n"
      "expect log \"mission complete fun\"\nexpect active A/B yes\nexpect text HUD/Timer \"say \\\"07\\\"\"\n"
      "expect pref lock 5\nexpect scene gameplay\nscreenshot shots/menu.png\n",
      err);
  ASSERT_TRUE(s) << err;
  // The text has 17 lines; the comment yields no command, which leaves 16.
  ASSERT_EQ(s->commands.size(), 16u);
  EXPECT_EQ(s->commands[0].verb, "wait");
  EXPECT_EQ(s->commands[0].line, 2);
  EXPECT_EQ(s->commands[4].verb, "key up");
  EXPECT_EQ(s->commands[9].verb, "tap");
  EXPECT_EQ(s->commands[10].verb, "expect log");
  EXPECT_EQ(s->commands[10].args[0], "mission complete fun");
  // Command 12 is the "expect text" line: args[0] holds the path, and args[1] the quoted text
  // without its outer quotes and with each escaped quote reduced to a plain one.
  EXPECT_EQ(s->commands[12].args[1], "say \"07\"");
}

TEST(ScriptParser, RejectsBadLinesWithTheirNumber) {
  const std::pair<const char*, const char*> cases[] = {
      {"wait\n", "line 1: wait takes seconds"},
      {"frames 1\nwait -2\n", "line 2: wait takes seconds"},
      {"key down Tab\n", "line 1: unknown key 'Tab'"},
      {"expect log \"open\n", "line 1: a quoted text is not closed"},
      {"expect active A maybe\n", "line 1: expect log"},
      {"set pref lock many\n", "line 1: set pref takes a key and an integer"},
      {"fly-to Moon\n", "line 1: unknown command 'fly-to'"},
      {"tap\n", "line 1: tap takes an object path"},
      {"axis Vertical 3\n", "line 1: axis takes a name and a value from -1 to 1"},
  };
  for (const auto& [text, want] : cases) {
    std::string err;
    EXPECT_FALSE(parse_script(text, err)) << text;
    // rfind from position 0 is a prefix test, so a message may go on after the wanted part, but it
    // must begin with the right line number.
    EXPECT_EQ(err.rfind(want, 0), 0u) << "got: " << err;
  }
}

struct ScriptedGame : OneSceneGame {
  void SetUp() override {
    start(R"({"objects": [
      {"name": "Canvas", "components": [{"class": "Canvas"}], "children": [
        {"name": "Label", "components": [{"class": "Text", "text": "07"}]},
        {"name": "Off", "components": [{"class": "Button", "interactable": false}]},
        {"name": "Faded", "components": [{"class": "CanvasGroup", "alpha": 0}], "children": [
          {"name": "Play", "components": [{"class": "Button"}]}]}]}]})");
  }
  // The text must parse, because the script is dereferenced even when the check above it fails; a
  // function that returns a value cannot use ASSERT_TRUE. The runner is new for each call, the
  // host is not.
  ScriptResult play(const std::string& text) {
    std::string err;
    auto s = parse_script(text, err);
    EXPECT_TRUE(s) << err;
    ScriptRunner r(*host);
    return r.run(*s);
  }
};

TEST_F(ScriptedGame, ExpectationsThatHoldPass) {
  auto r = play(
      "frames 2\nexpect text Canvas/Label \"07\"\nexpect active Canvas/Off yes\nset pref lock 4\n"
      "expect pref lock 4\nexpect scene A\n");
  EXPECT_TRUE(r.ok) << r.line << ": " << r.seen;
}

TEST_F(ScriptedGame, AFailedExpectationNamesItsLineAndWhatWasSeen) {
  // Each row gives the script, the line it must stop at and the exact text seen. Canvas/Faded/Play
  // has an ordinary button: it counts as hidden because its parent's CanvasGroup has alpha 0.
  const std::tuple<const char*, int, const char*> cases[] = {
      {"frames 1\nexpect text Canvas/Label \"08\"\n", 2, "\"07\""},
      {"click Canvas/Off\n", 1, "the button is not interactable"},
      {"click Canvas/Faded/Play\n", 1, "the button is hidden"},
      {"click Canvas/Nothing\n", 1, "no object at that path"},
      {"expect pref SM 0\n", 1, "no such key"},
      {"expect log \"mission complete fun\"\n", 1, "nothing was logged"},
      {"screenshot a.png\n", 1, "screenshots need a window"},
  };
  for (const auto& [text, line, seen] : cases) {
    auto r = play(text);
    EXPECT_FALSE(r.ok) << text;
    EXPECT_EQ(r.line, line) << text;
    EXPECT_EQ(r.seen, seen) << text;
  }
}

// Three buttons that reload the scene: one open, one switched off under its lock
// icon, one covered by a picture drawn over it.
TEST_F(ScriptedGame, ATapPressesOnlyWhatLiesOnTopAtTheObjectsMiddle) {
  // With anchors and pivot at 0, offset and size give the rectangles directly. Along x, Go spans 0
  // to 100, Locked 200 to 300, Covered 400 to 500 and Cover 350 to 650. The middle of Covered,
  // (450, 50), therefore lies inside Cover, while the middles of Go and Locked do not.
  ASSERT_TRUE(load_scene_text(host->world(), R"({"objects": [
    {"name": "Pad", "components": [{"class": "Canvas"}], "children": [
      {"name": "Go", "components": [
        {"class": "RectLayout", "anchor_min": [0, 0, 0], "anchor_max": [0, 0, 0], "pivot": [0, 0, 0], "size": [100, 100, 0]},
        {"class": "Image"}, {"class": "SceneLink", "scene": "A"},
        {"class": "Button", "on_click": [{"target": "Pad/Go", "operation": "load"}]}]},
      {"name": "Locked", "components": [
        {"class": "RectLayout", "anchor_min": [0, 0, 0], "anchor_max": [0, 0, 0], "pivot": [0, 0, 0], "size": [100, 100, 0], "offset": [200, 0, 0]},
        {"class": "Image"}, {"class": "SceneLink", "scene": "A"},
        {"class": "Button", "enabled": false, "on_click": [{"target": "Pad/Locked", "operation": "load"}]}],
       "children": [{"name": "Lock", "components": [{"class": "Image"}]}]},
      {"name": "Covered", "components": [
        {"class": "RectLayout", "anchor_min": [0, 0, 0], "anchor_max": [0, 0, 0], "pivot": [0, 0, 0], "size": [100, 100, 0], "offset": [400, 0, 0]},
        {"class": "Image"}, {"class": "SceneLink", "scene": "A"},
        {"class": "Button", "on_click": [{"target": "Pad/Covered", "operation": "load"}]}]},
      {"name": "Cover", "components": [
        {"class": "RectLayout", "anchor_min": [0, 0, 0], "anchor_max": [0, 0, 0], "pivot": [0, 0, 0], "size": [300, 300, 0], "offset": [350, 0, 0]},
        {"class": "Image"}]}]},
    {"name": "Nowhere"}]})"));
  // A press would reload scene A, which has no Pad, so finding Pad active after a frame shows that
  // neither tap pressed its button.
  auto r = play("tap Pad/Locked\ntap Pad/Covered\nframes 1\nexpect active Pad yes\ntap Nowhere\n");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.line, 5) << "the taps that reached nothing pass: " << r.seen;
  EXPECT_EQ(r.seen, "not on screen");
  r = play("tap Pad/Go\nframes 1\n");
  EXPECT_TRUE(r.ok) << r.line << ": " << r.seen;
  EXPECT_EQ(host->world().find_path("Pad"), nullptr) << "the open button reloaded the scene";
}

}  // namespace
}  // namespace furrow
