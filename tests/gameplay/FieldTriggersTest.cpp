/*
 * Sends enter and exit contacts to the trigger volumes of the field missions by hand and checks
 * what follows: objects shown or hidden, the checkpoint count, or the Failed panel. Volumes that
 * report to the controller are added to a generated gameplay scene by `start`; the others get a
 * small scene of their own. Tags or names decide which contacts count, so several tests pair a
 * matching body with one that must be ignored. Failures come after a delay measured in play time,
 * so the time scale matters wherever a test goes on after one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "GameplayScene.h"
#include "SceneFixture.h"
#include "gameplay/CheckpointHelper.h"
#include "gameplay/gameplaycontroller.h"
#include "platform/core/Reflect.h"
#include "platform/ui/Widgets.h"

namespace furrow::testing {
namespace {

// Counts how often its object is shown, and hides it again, so that every show can be seen.
class ShowCounter : public Behaviour {
  FURROW_BEHAVIOUR(ShowCounter)
 public:
  int shows = 0;

 protected:
  void on_enable() override {
    ++shows;
    // A show is noticed only when the object goes from hidden to shown. Left visible, the panel
    // would not report a second failure.
    object().set_active(false);
  }
};
void ShowCounter::reflect(Reflector<ShowCounter>&) {}
FURROW_IMPLEMENT(ShowCounter)

struct Triggers : ::testing::Test {
  SceneFixture f;

  // The gameplay scene (for the controller) plus `roots`, started.
  void start(const json& roots, int level = 4) {
    GameplaySceneOptions o;
    o.extra_roots = roots;
    // Stored before the load, so that the level is already there for whatever reads it while the
    // scene starts.
    f.prefs().set_int("SM", level);
    f.load(gameplay_scene(o).dump());
    // This first frame must pass before a test arms anything: a CheckpointHelper clears
    // CollectCheckPoint on its first frame and would undo a later press of the grain button.
    f.step();
  }
  void enter(const std::string& volume, const std::string& other) {
    f.world().send_trigger_enter(f.at(volume), f.at(other));
  }
  gameplaycontroller& gc() { return f.get<gameplaycontroller>("Controller"); }
  bool on(const std::string& path) { return f.at(path).active_self(); }
  // Rounds instead of cutting off, since a product such as 1.1 * 60 need not be exactly 66 in
  // floating point, and a lost frame would shift the timing.
  void run(double seconds) { f.step(static_cast<int>(std::lround(seconds * 60))); }
};

TEST_F(Triggers, ACheckpointVolumeCountsAndRemovesCheckpointsOnlyOnceArmed) {
  start(json::parse(R"([
    {"name": "Plough", "components": [{"class": "CheckpointHelper"}]},
    {"name": "CP", "tag": "CheckPoint"}, {"name": "Rock", "tag": "Field"}])"));
  EXPECT_FALSE(CheckpointHelper::CollectCheckPoint);
  // Not armed yet, so the contact must leave the checkpoint in place; the same one is collected
  // further down.
  enter("Plough", "CP");
  EXPECT_TRUE(on("CP"));
  EXPECT_EQ(gc().CheckpointCounter, 0);

  ASSERT_TRUE(f.press("UI/GamePlayPanel/GrainBTNs"));
  // Armed, but the tag is Field and not CheckPoint, so nothing is counted.
  enter("Plough", "Rock");
  EXPECT_EQ(gc().CheckpointCounter, 0);
  enter("Plough", "CP");
  EXPECT_FALSE(on("CP"));
  EXPECT_EQ(gc().CheckpointCounter, 1);
}

// The armed flag is one static shared by all volumes, and each helper clears it when it starts.
// Waking Late therefore also stops Plough, which had been armed properly, from collecting.
TEST_F(Triggers, ACheckpointVolumeThatStartsAfterTheGrainButtonDisarmsThemAll) {
  start(json::parse(R"([
    {"name": "Plough", "components": [{"class": "CheckpointHelper"}]},
    {"name": "Late", "active": false, "components": [{"class": "CheckpointHelper"}]},
    {"name": "CP", "tag": "CheckPoint"}])"));
  ASSERT_TRUE(f.press("UI/GamePlayPanel/GrainBTNs"));
  f.at("Late").set_active(true);
  EXPECT_TRUE(CheckpointHelper::CollectCheckPoint);  // until its first frame
  f.step();
  EXPECT_FALSE(CheckpointHelper::CollectCheckPoint);
  enter("Plough", "CP");
  EXPECT_TRUE(on("CP"));
  EXPECT_EQ(gc().CheckpointCounter, 0);
}

TEST_F(Triggers, AWheatPieceCountsOncePerCutterAndIsGoneForTheNext) {
  start(json::parse(R"([
    {"name": "Piece", "components": [{"class": "wheatCutter"}]},
    {"name": "Cutter"}, {"name": "Harvester", "children": [{"name": "Cutter"}]}, {"name": "Wheel"}])"));
  // These bodies carry neither tags nor components, so the name alone tells Wheel from Cutter.
  enter("Piece", "Wheel");
  EXPECT_TRUE(on("Piece"));
  enter("Piece", "Cutter");
  EXPECT_EQ(gc().CheckpointCounter, 1);
  EXPECT_FALSE(on("Piece"));
  f.step();
  enter("Piece", "Harvester/Cutter");  // an inactive piece hears nothing
  EXPECT_EQ(gc().CheckpointCounter, 1);
}

TEST_F(Triggers, AFieldShowsItsFirstChildAndLeavingChangesNothing) {
  f.load(R"({"objects": [
    {"name": "Implement", "components": [{"class": "TrailController"}]},
    {"name": "Patch", "tag": "Field", "children": [{"name": "Ploughed", "active": false}, {"name": "Other", "active": false}]},
    {"name": "Bare", "tag": "Field"},
    {"name": "Road", "tag": "Untagged", "children": [{"name": "Ploughed", "active": false}]}]})");
  f.step();
  // Road has the same hidden child as Patch; only its tag keeps the child from being shown.
  f.world().send_trigger_enter(f.at("Implement"), f.at("Road"));
  EXPECT_FALSE(on("Road/Ploughed"));
  f.world().send_trigger_enter(f.at("Implement"), f.at("Patch"));
  EXPECT_TRUE(on("Patch/Ploughed"));
  EXPECT_FALSE(on("Patch/Other"));
  f.world().send_trigger_exit(f.at("Implement"), f.at("Patch"));
  EXPECT_TRUE(on("Patch/Ploughed"));
  // A field with no children has nothing to show: the contact ends in a log message that names the
  // object and the index.
  f.world().send_trigger_enter(f.at("Implement"), f.at("Bare"));
  EXPECT_TRUE(f.log().contains_text("'Bare' has no child 0"));
}

TEST_F(Triggers, AFieldCheckerShowsTheCarriedWheat) {
  f.load(R"({"objects": [
    {"name": "Carrier", "components": [{"class": "HarvestorController", "Wheat": "Carrier/Wheat"}],
     "children": [{"name": "Wheat", "active": false}]},
    {"name": "Checker", "tag": "FieldChecker"}, {"name": "Fence", "tag": "Field"}]})");
  f.step();
  // The tag Field, which TrailController answers to, must not fill this carrier.
  f.world().send_trigger_enter(f.at("Carrier"), f.at("Fence"));
  EXPECT_FALSE(on("Carrier/Wheat"));
  f.world().send_trigger_enter(f.at("Carrier"), f.at("Checker"));
  EXPECT_TRUE(on("Carrier/Wheat"));
}

TEST_F(Triggers, AFailureVolumeFailsTheMissionTwoSecondsLaterEvenIfThePlayerLeaves) {
  start(json::parse(R"([
    {"name": "Ditch", "components": [{"class": "OnTrigger", "GamePlay": "Controller"}]},
    {"name": "Tractor", "tag": "Player"}, {"name": "Cow", "tag": "Animal"}])"));
  enter("Ditch", "Cow");
  enter("Ditch", "Tractor");
  f.world().send_trigger_exit(f.at("Ditch"), f.at("Tractor"));
  // 1.9 s is 114 frames, just short of the two-second delay; the 0.2 s that follow bring the total
  // to 126 and pass it.
  run(1.9);
  EXPECT_FALSE(on("UI/FailedPanel"));
  run(0.2);
  EXPECT_TRUE(on("UI/FailedPanel"));
  EXPECT_EQ(f.world().time().time_scale, 0.000001f);
}

TEST_F(Triggers, TheFailedPanelSaysWhichHazardWasHit) {
  start(json::parse(R"([
    {"name": "Pond", "components": [{"class": "OnTrigger", "GamePlay": "Controller",
      "Reason": "The tractor drove into the pond."}]},
    {"name": "Ditch", "components": [{"class": "OnTrigger", "GamePlay": "Controller"}]},
    {"name": "Tractor", "tag": "Player"}])"));
  const Text& reason = f.get<Text>("UI/FailedPanel/Reason");
  enter("Pond", "Tractor");
  run(2.1);
  EXPECT_EQ(reason.text, "The tractor drove into the pond.");
  // The first failure left time almost frozen. Without this reset the two-second wait of the
  // second volume would not end within the 126 frames of the next run.
  f.world().set_time_scale(1.0f);
  enter("Ditch", "Tractor");  // a volume without a text of its own is named
  run(2.1);
  EXPECT_EQ(reason.text, "Hit a hazard: Ditch");
}

TEST_F(Triggers, TwoEntriesFailTwiceUnlessTheFirstFailureFreezesTheSecond) {
  start(json::parse(R"([
    {"name": "Ditch", "components": [{"class": "OnTrigger", "GamePlay": "Controller"}]},
    {"name": "Pond", "components": [{"class": "OnTrigger", "GamePlay": "Controller"}]},
    {"name": "Tractor", "tag": "Player"}])"));
  ShowCounter& failed = f.at("UI/FailedPanel").add_component<ShowCounter>();
  enter("Ditch", "Tractor");
  enter("Pond", "Tractor");  // same frame: both routines fall due together
  // Both waits end in the same frame, before the freeze set by the first can hold back the second,
  // so the panel is shown twice.
  run(2.1);
  EXPECT_EQ(failed.shows, 2);

  // Entered again 1 s apart: the first failure freezes play and holds the second routine.
  f.world().set_time_scale(1.0f);
  enter("Ditch", "Tractor");
  run(1.0);
  enter("Ditch", "Tractor");
  // Ends 2.1 s after the first entry but only 1.1 s after the second, so one more failure is due
  // and the count goes from 2 to 3.
  run(1.1);
  EXPECT_EQ(failed.shows, 3);
  // At a time scale of 0.000001 these 600 s add only 0.0006 s of play, far less than the second or
  // so that the other routine still has to wait.
  run(600);
  EXPECT_EQ(failed.shows, 3);
}

TEST_F(Triggers, APickUpAttachesTheObjectToTheCarrierAndEndsWithTheFlashHidden) {
  // Both starting states are tried, so a hidden flash at the end cannot simply be one that was
  // hidden from the start.
  for (bool flash_before : {true, false}) {
    SCOPED_TRACE(flash_before);
    SceneFixture g;
    g.load(R"({"objects": [
      {"name": "Carrier", "position": [5, 0, 0], "rotation": [0, 90, 0],
       "components": [{"class": "pickhlls", "attach": "Flash", "Arrow": "Arrow", "m_Transform": "Carrier"}]},
      {"name": "Flash"}, {"name": "Arrow"},
      {"name": "Crate", "tag": "attach", "position": [6, 1, 2], "rotation": [0, 10, 0]},
      {"name": "Bale", "tag": "Back"}]})");
    g.at("Flash").set_active(flash_before);
    g.step();
    g.world().send_trigger_enter(g.at("Carrier"), g.at("Bale"));
    EXPECT_TRUE(g.at("Arrow").active_self());
    g.world().send_trigger_enter(g.at("Carrier"), g.at("Crate"));
    // The crate is now found under the carrier, yet its place and turn in the world must be
    // unchanged. The carrier stands at x = 5 turned by 90 degrees, so a crate that kept its old
    // numbers as local ones would be turned by 100 degrees instead of 10.
    SceneObject& crate = g.at("Carrier/Crate");
    Vec3 p = crate.transform().position();
    EXPECT_NEAR(p.x, 6, 1e-4);
    EXPECT_NEAR(p.y, 1, 1e-4);
    EXPECT_NEAR(p.z, 2, 1e-4);
    EXPECT_LT(angle_between(crate.transform().rotation(), Quat::euler(0, 10, 0)), 0.05f);
    EXPECT_FALSE(g.at("Arrow").active_self());
    EXPECT_FALSE(g.at("Flash").active_self());
  }
}

}  // namespace
}  // namespace furrow::testing
