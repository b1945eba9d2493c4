/*
 * Checks the privacy gate that stands before the menu: which stored answers let the player
 * through, what each of its buttons does, and which host settings yield a policy link. GateTest
 * registers two scenes, gate then menu, and a test prepares the store before it calls start().
 * Other tests load the gate alone or use a bare controller, where no scene switch is possible or
 * needed.
 */
#include <gtest/gtest.h>

#include "SceneFiles.h"
#include "SceneFixture.h"
#include "frontend/PrivacyPolicyController.h"
#include "platform/prefs/PrefStore.h"
#include "progress/SavedKeys.h"

namespace furrow {
namespace {

using testing::SceneFiles;
using testing::SceneFixture;

// All three buttons are children of "Gate" and call its controller, so hiding that one object
// removes the whole prompt.
constexpr const char* kGate = R"({"objects": [{"name": "Gate", "components": [{"class": "PrivacyPolicyController"}],
  "children": [
    {"name": "Read", "components": [{"class": "Button", "on_click": [{"target": "Gate", "operation": "OnClickPrivayButton"}]}]},
    {"name": "Continue", "components": [{"class": "Button", "on_click": [{"target": "Gate", "operation": "OnClickContinueButton"}]}]},
    {"name": "Quit", "components": [{"class": "Button", "on_click": [{"target": "Gate", "operation": "OnClickQuitButton"}]}]}]}]})";

// The gate first in the build order, the menu after it.
class GateTest : public ::testing::Test {
 protected:
  // The order of the add calls is the build order: the gate gets index 0 and the menu index 1,
  // which the tests compare against.
  void SetUp() override {
    files.add("privacy.scene.json", {"PrivacyPolicy"}, kGate);
    files.add("menu.scene.json", {"MainMenu", "mainmenu"}, R"({"objects": [{"name": "Menu"}]})");
    files.attach(f.world());
  }
  // Kept out of SetUp because the gate reads the stored answer in its first frame; a test has to
  // write it before this call.
  void start() {
    ASSERT_TRUE(f.world().load_scene({"", 0}));
    f.step();
  }
  SceneFixture f;
  // Declared after the fixture and so destroyed before it: the registry goes while the world it is
  // attached to still exists.
  SceneFiles files;
};

TEST_F(GateTest, AnEmptyStoreShowsThePromptAndContinueAcceptsAndMovesOn) {
  start();
  f.step(5);
  EXPECT_EQ(f.world().current_scene_index(), 0);
  EXPECT_TRUE(f.active("Gate"));
  ASSERT_TRUE(f.press("Gate/Continue"));
  EXPECT_EQ(f.prefs().get_int(progress::kPolicyAgreed), 1);
  EXPECT_FALSE(f.active("Gate"));
  // The next scene may take several frames to arrive, so this steps until index 1 is reached
  // instead of counting frames.
  ASSERT_TRUE(SceneFiles::step_until_scene(f.world(), 1));
  EXPECT_NE(f.world().find_path("Menu"), nullptr);
}

TEST_F(GateTest, AnAcceptedPolicyPassesStraightThrough) {
  f.prefs().set_int(progress::kPolicyAgreed, 1);
  start();  // the first frame already switches
  EXPECT_EQ(f.world().current_scene_index(), 1);
  EXPECT_EQ(f.world().find_path("Gate"), nullptr);
}

// Only exactly 1 counts as accepted. A 2 brings up the prompt and stays stored until the player
// answers.
TEST_F(GateTest, AnyOtherStoredValueShowsThePrompt) {
  f.prefs().set_int(progress::kPolicyAgreed, 2);
  start();
  f.step(5);
  EXPECT_EQ(f.world().current_scene_index(), 0);
  EXPECT_TRUE(f.active("Gate"));
  EXPECT_EQ(f.prefs().get_int(progress::kPolicyAgreed), 2);
}

TEST_F(GateTest, QuitWritesNothing) {
  start();
  ASSERT_TRUE(f.press("Gate/Quit"));
  EXPECT_TRUE(f.app().quit_requested());
  EXPECT_FALSE(f.prefs().has_key(progress::kPolicyAgreed));
}

TEST_F(GateTest, ReadingOpensThePolicyPageAndKeepsThePrompt) {
  start();
  ASSERT_TRUE(f.press("Gate/Read"));
  EXPECT_TRUE(f.log().contains("APP: open url http://www.furrow-games.example/PrivacyPolicy.html"));
  EXPECT_TRUE(f.active("Gate"));
  EXPECT_FALSE(f.prefs().has_key(progress::kPolicyAgreed));
}

TEST(PrivacyPolicyLink, IsBuiltFromTheHostSettingAndNothingElse) {
  struct Case {
    const char* host;
    const char* link;  // empty: refused
  };
  // A bare host gets plain http, a given http or https scheme is kept, as is a port, and a
  // trailing slash is dropped. A path, a user name, another scheme, or a colon without a port
  // gives an empty link.
  const std::vector<Case> cases = {
      {"www.example.com", "http://www.example.com/PrivacyPolicy.html"},
      {"policy.example.com:8080", "http://policy.example.com:8080/PrivacyPolicy.html"},
      {"http://www.example.com/", "http://www.example.com/PrivacyPolicy.html"},
      {"https://www.example.com", "https://www.example.com/PrivacyPolicy.html"},
      {"", ""},
      {"www.example.com/other?page=1", ""},
      {"user@www.example.com", ""},
      {"javascript:alert(1)", ""},
      {"ftp://www.example.com", ""},
      {"www.example.com:", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    PrivacyPolicyController gate;
    gate.PolicyHost = c.host;
    EXPECT_EQ(gate.PrivacyPolicyLink(), c.link);
  }
}

TEST(PrivacyPolicyLink, ABadHostSettingOpensNothingAndSaysWhy) {
  SceneFixture f;
  f.load(kGate);
  f.get<PrivacyPolicyController>("Gate").PolicyHost = "evil.example/phish";
  // The press itself succeeds, as the button did run its operation; the refusal shows only in the
  // log.
  ASSERT_TRUE(f.press("Gate/Read"));
  EXPECT_FALSE(f.log().contains_text("APP: open url"));
  EXPECT_TRUE(f.log().contains_text("PolicyHost 'evil.example/phish' is not a web server's host"));
}

}  // namespace
}  // namespace furrow

namespace furrow {
namespace {

// Acceptance is stored before the missing scene matters, so the player's answer survives a failed
// move onward.
TEST(PrivacyGateAlone, ContinueWithNoSceneAfterItStillAcceptsAndSaysWhatIsMissing) {
  testing::SceneFixture f;  // no build order at all
  f.load(kGate);
  f.step();
  ASSERT_TRUE(f.press("Gate/Continue"));
  EXPECT_EQ(f.prefs().get_int(progress::kPolicyAgreed), 1);
  EXPECT_TRUE(f.log().contains("SCENE: no scene follows the privacy gate in the build order"));
}

}  // namespace
}  // namespace furrow
