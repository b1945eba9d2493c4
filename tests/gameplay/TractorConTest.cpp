/*
 * Sends contacts to the tractor's script inside a full gameplay scene and checks what each kind of
 * object sets off, from implements and checkpoints to mission points, arrivals, fields and wheat.
 * Tractor::start builds a new scene for a level, with the test's own objects under "Things", and
 * steps once so that the scripts have started. After that, touch and leave deliver enter and exit
 * contacts, and step or run lets the delayed parts play out. Immediate effects are read right
 * after the contact, delayed ones shortly before and after they are due. CollectCheckPoint is
 * static and outlives a scene, so start sets it anew before every load.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "GameplayScene.h"
#include "SceneFixture.h"
#include "gameplay/Human_Controller.h"
#include "gameplay/MapCamera.h"
#include "gameplay/gameplaycontroller.h"
#include "gameplay/movetoward.h"
#include "gameplay/tractorCon.h"
#include "platform/anim/Animator.h"
#include "platform/minimap/Minimap.h"
#include "platform/nav/PathFollower.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderers.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow::testing {
namespace {

// Poses that pass through a parent's rotation pick up rounding, so each component may be off by a
// thousandth. The text says which check failed where a test loops over cases.
void expect_near(Vec3 a, Vec3 b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}
// Compares the angle between the two and not their components, because q and -q stand for the same
// rotation.
void expect_same_rotation(Quat a, Quat b, const std::string& what) { EXPECT_LT(angle_between(a, b), 0.05f) << what; }

// Builds one scene object as JSON, with the rotation in Euler degrees. Empty components and
// children are left out of the object altogether.
json thing(const std::string& name, const std::string& tag, json components = json::array(),
           json children = json::array(), Vec3 pos = {}, Vec3 rot = {}) {
  json o = {{"name", name}, {"tag", tag}, {"position", {pos.x, pos.y, pos.z}}, {"rotation", {rot.x, rot.y, rot.z}}};
  if (!components.empty()) o["components"] = components;
  if (!children.empty()) o["children"] = children;
  return o;
}
json marker() { return {{"class", "MinimapMarker"}}; }
json trigger() { return {{"class", "Collider"}, {"is_trigger", true}}; }

// The fixture is held by pointer so that start can replace it, which lets a test run through
// several levels or cases, each in an untouched scene.
struct Tractor : ::testing::Test {
  std::unique_ptr<SceneFixture> f = std::make_unique<SceneFixture>();

  // The gameplay scene with the tractor and `things` under a root "Things", started at `level`.
  void start(int level, const json& things = json::array(), int seconds = 60) {
    // The old scene is destroyed first; assigning straight away would build the new fixture while
    // the old one was still alive.
    f.reset();
    f = std::make_unique<SceneFixture>();
    tractorCon::CollectCheckPoint = true;  // start-up must disarm it
    GameplaySceneOptions o;
    o.tractor = true;
    o.mission_time[static_cast<std::size_t>(level)] = seconds;
    o.extra_roots.push_back({{"name", "Things"}, {"children", things}});
    // The controller takes its level from this preference at start-up, so it goes in before the
    // load.
    f->prefs().set_int("SM", level);
    f->load(gameplay_scene(o).dump());
    f->step();
  }
  tractorCon& tc() { return f->get<tractorCon>("Tractor"); }
  gameplaycontroller& gc() { return f->get<gameplaycontroller>("Controller"); }
  SceneObject& at(const std::string& path) { return f->at(path); }
  // The tractor is the receiver here and the touched object the visitor, so the reaction comes
  // from the tractor's script.
  void touch(const std::string& path) { f->world().send_trigger_enter(at("Tractor"), at(path)); }
  void leave(const std::string& path) { f->world().send_trigger_exit(at("Tractor"), at(path)); }
  bool on(const std::string& path) { return at(path).active_self(); }
  // Sixty steps make a second, rounded to whole frames: 1.05 s is 63 steps.
  void run(double seconds) { f->step(static_cast<int>(std::lround(seconds * 60))); }
  RigidBody& body(const std::string& path) { return f->get<RigidBody>(path); }
  bool skinned(const std::string& path) { return f->get<SkinnedMeshRenderer>(path).enabled(); }
  // A failing script leaves a message in the log and the test runs on, so a failure has to be
  // looked for.
  bool errors() { return f->log().contains_text("GAME:"); }
};

TEST_F(Tractor, StartUpDisarmsCheckpointsAndTakesItsOwnTransform) {
  start(0);
  EXPECT_FALSE(tractorCon::CollectCheckPoint);
  EXPECT_TRUE(tc().m_Transform.points_to(&at("Tractor")));
}

TEST_F(Tractor, AKnownImplementIsHitchedInItsTablePoseAndJoinedToTheTractorBody) {
  struct Case {
    std::string name;
    Vec3 position, rotation;
  };
  // These are poses relative to the tractor. Each implement starts elsewhere, at (9, 0, 9) turned
  // by 30 degrees, so a pose that was merely kept would not pass.
  const std::vector<Case> cases = {
      {"Plogh", {-0.026f, -1.062f, -3.0f}, {0, 0, 0}},
      {"Water", {0, -0.65f, -4.0f}, {0, 0, 0}},
      {"pflug", {0, -1.25f, -3.7f}, {0, 180, 0}},
      {"Seeder", {-0.12f, -0.87f, -3.25f}, {0, 180, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(0, json::array({thing(c.name, "Back", {{{"class", "ConfigurableJoint"}}}, {}, {9, 0, 9}, {0, 30, 0})}));
    // The tractor is moved and turned away from the origin, where local and world poses would be
    // the same.
    at("Tractor").transform().set_position({3, 0, 2});
    at("Tractor").transform().set_euler({0, 90, 0});
    // The reference is taken before the contact, because hitching moves the object under the
    // tractor and its old path no longer finds it.
    SceneObject& implement = at("Things/" + c.name);
    touch("Things/" + c.name);
    EXPECT_EQ(implement.tag(), "Attach");
    EXPECT_EQ(implement.parent(), &at("Tractor"));
    EXPECT_FALSE(on("Stage/Arrow"));
    EXPECT_FALSE(on("Stage/effect1"));
    expect_near(implement.transform().local_position(), c.position, "local position");
    expect_same_rotation(implement.transform().local_rotation(), Quat::euler(c.rotation), "local rotation");
    EXPECT_EQ(implement.get_component<ConfigurableJoint>()->connected_body.get(), &body("Tractor"));

    // Hitched once: the tag is no longer "Back".
    implement.transform().set_local_position({1, 1, 1});
    // The path is asked for anew, as it now starts at the tractor. The pose set just before would
    // be overwritten if the hitch ran again.
    touch(implement.path());
    expect_near(implement.transform().local_position(), {1, 1, 1}, "after a second touch");
    EXPECT_FALSE(errors());
  }
}

TEST_F(Tractor, AnUnknownImplementIsHitchedInThePoseItHadWhenTouched) {
  start(0, json::array({thing("Harrow", "Back", {{{"class", "ConfigurableJoint"}}}, {}, {9, 1, 4}, {0, 30, 0})}));
  at("Tractor").transform().set_position({3, 0, 2});
  at("Tractor").transform().set_euler({0, 90, 0});
  SceneObject& harrow = at("Things/Harrow");
  touch("Things/Harrow");
  EXPECT_EQ(harrow.parent(), &at("Tractor"));
  EXPECT_EQ(harrow.tag(), "Attach");
  // With no table entry the world pose is kept, so becoming a child of the tractor at (3, 0, 2)
  // must not shift the implement.
  expect_near(harrow.transform().position(), {9, 1, 4}, "world position");
  expect_same_rotation(harrow.transform().rotation(), Quat::euler(0, 30, 0), "world rotation");
  // Unlike with the implements of the table, effect1 is still on afterwards.
  EXPECT_TRUE(on("Stage/effect1"));
  EXPECT_FALSE(on("Stage/Arrow"));
  EXPECT_EQ(harrow.get_component<ConfigurableJoint>()->connected_body.get(), &body("Tractor"));
}

TEST_F(Tractor, AnImplementWithoutAJointIsLoggedAfterTheStepsBeforeTheJoint) {
  start(0, json::array({thing("Plogh", "Back")}));
  touch("Things/Plogh");
  // The path in the message already begins with Tractor: the new parent and the new tag are set
  // before the joint is looked up, so they stay in place although the joint fails.
  EXPECT_TRUE(f->log().contains_text("'Tractor/Plogh' has no ConfigurableJoint"));
  EXPECT_EQ(at("Tractor/Plogh").tag(), "Attach");
}

TEST_F(Tractor, CheckpointsCountOnlyAfterTheGrainButton) {
  start(4, json::array({thing("CP", "CheckPoint"), thing("CP2", "CheckPoint2", {trigger()})}));
  touch("Things/CP");
  touch("Things/CP2");
  // Contacts before the button are not used up: both objects stay as they are and can still be
  // counted later.
  EXPECT_EQ(gc().CheckpointCounter, 0);
  EXPECT_TRUE(on("Things/CP"));
  EXPECT_TRUE(f->get<Collider>("Things/CP2").enabled());

  // The button arms the collecting, after which the same contacts count.
  ASSERT_TRUE(f->press("UI/GamePlayPanel/GrainBTNs"));
  touch("Things/CP");
  EXPECT_EQ(gc().CheckpointCounter, 1);
  EXPECT_FALSE(on("Things/CP"));
  touch("Things/CP2");
  EXPECT_EQ(gc().CheckpointCounter, 2);
  EXPECT_TRUE(on("Things/CP2"));  // stays visible, only its volume goes
  EXPECT_FALSE(f->get<Collider>("Things/CP2").enabled());
}

TEST_F(Tractor, TheGrainButtonShowsTheGrainObjectOnTheNextFrame) {
  start(4);
  ASSERT_TRUE(f->press("UI/GamePlayPanel/GrainBTNs"));
  // The press alone does not show the object; that is left to the following frame, after which
  // ShowBtn reads false.
  EXPECT_FALSE(on("Stage/QuadGrains"));
  f->step();
  EXPECT_TRUE(on("Stage/QuadGrains"));
  EXPECT_FALSE(gc().ShowBtn);
}

TEST_F(Tractor, AMissionPointParksTheTractorRunsTheStageAndDrivesOnAfterSevenSeconds) {
  start(2, json::array({thing("MP", "Mission", {trigger(), marker()},
                              {thing("Park", "Untagged", {}, {}, {20, 0, 5}, {0, 90, 0})})}));
  touch("Things/MP");
  // The tractor takes its pose from the child Park, not from the mission point, which stands at
  // the origin.
  expect_near(at("Tractor").transform().position(), {20, 0, 5}, "parked");
  expect_same_rotation(at("Tractor").transform().rotation(), Quat::euler(0, 90, 0), "parked");
  EXPECT_TRUE(body("Tractor").frozen());
  // The high drag lasts as long as the freeze; both values are back to 0.03 and 0.05 once the
  // stage is over.
  EXPECT_EQ(body("Tractor").drag, 25);
  EXPECT_EQ(body("Tractor").angular_drag, 25);
  EXPECT_FALSE(on("Stage/Arrow"));
  EXPECT_FALSE(on("Stage/Cam1"));
  EXPECT_TRUE(on("Stage/Cam2"));
  EXPECT_TRUE(on("Stage/ParticlesGrains"));
  EXPECT_FALSE(f->get<Collider>("Things/MP").enabled());
  EXPECT_FALSE(on("Stage/effect1"));
  EXPECT_TRUE(on("Stage/effect2"));
  EXPECT_FALSE(f->get<MinimapMarker>("Things/MP").marker_active);
  f->step();
  EXPECT_TRUE(on("Levels/L2/Marker"));  // revealed by the controller

  // With the single step before it, this reaches about 1.07 s after the contact. The next two runs
  // stop at about 6.87 s, when the tractor is still held, and at 7.17 s, when it has been let go.
  run(1.05);
  EXPECT_TRUE(on("Stage/QuadGrains"));
  // The tractor is parked at 90 degrees, so an identity world rotation means that the arm is set
  // in world space and not relative to the tractor.
  expect_same_rotation(at("Tractor/Arm").transform().rotation(), Quat::identity(), "arm");
  run(5.8);
  EXPECT_TRUE(on("Stage/ParticlesGrains"));
  EXPECT_TRUE(body("Tractor").frozen());
  run(0.3);
  EXPECT_FALSE(on("Stage/ParticlesGrains"));
  EXPECT_TRUE(on("Stage/cylinder"));
  EXPECT_TRUE(on("Stage/Cam1"));
  EXPECT_FALSE(on("Stage/Cam2"));
  EXPECT_FALSE(body("Tractor").frozen());
  EXPECT_FLOAT_EQ(body("Tractor").drag, 0.03f);
  EXPECT_FLOAT_EQ(body("Tractor").angular_drag, 0.05f);
  EXPECT_TRUE(f->get<VehicleController>("Tractor").player_control);  // never taken here
}

TEST_F(Tractor, ACompletionVolumeCompletesOnEveryEntry) {
  start(0, json::array({thing("End", "Complete")}));
  // The volume keeps its tag and stays in place, so a second entry counts again. The step after
  // each contact gives the controller a frame to deal with it.
  touch("Things/End");
  f->step();
  touch("Things/End");
  f->step();
  EXPECT_EQ(f->log().count("mission complete fun"), 2);
}

TEST_F(Tractor, TheFirstMatchingTestDecides) {
  // A mission point named "A1" is only a mission point; a completion volume named "Loader" only completes.
  start(0, json::array(
               {thing("A1", "Mission", {trigger(), marker(), {{"class", "MeshRenderer"}}}, {thing("Park", "Untagged")}),
                thing("Loader", "Complete", {marker()})}));
  touch("Things/A1");
  // The bus arrival, which goes by the name A1, would have taken control from the bus and hidden
  // the mesh; neither happened, as the tag decided first.
  EXPECT_TRUE(f->get<VehicleController>("Stage/Bus").player_control);
  EXPECT_TRUE(f->get<MeshRenderer>("Things/A1").enabled());
  EXPECT_TRUE(body("Tractor").frozen());
  touch("Things/Loader");
  // The loader stage hides the object it was touched with, so Loader still being shown means that
  // only the completion ran.
  EXPECT_TRUE(on("Things/Loader"));
  EXPECT_TRUE(gc().MissionCompete);
}

TEST_F(Tractor, TheBusArrivalParksTheBusReleasesTheAnimalsAndHidesThePointHalfASecondLater) {
  start(9, json::array({thing("A1", "Untagged", {trigger(), marker(), {{"class", "MeshRenderer"}}}, {}, {30, 0, -5},
                              {0, 45, 0})}));
  touch("Things/A1");
  EXPECT_FALSE(f->get<MeshRenderer>("Things/A1").enabled());
  EXPECT_FALSE(on("Stage/effect1"));
  EXPECT_FALSE(on("Stage/Cam1"));
  EXPECT_TRUE(on("Stage/Cam2"));
  EXPECT_FALSE(f->get<VehicleController>("Stage/Bus").player_control);
  EXPECT_TRUE(body("Stage/Bus").frozen());
  expect_near(at("Stage/Bus").transform().position(), {30, 0, -5}, "bus");
  expect_same_rotation(at("Stage/Bus").transform().rotation(), Quat::euler(0, 45, 0), "bus");
  expect_same_rotation(at("Stage/Trailer").transform().rotation(), Quat::euler(0, 45, 0), "trailer");
  // Each animal has a still figure with the same index; the figure goes and the walking animal
  // comes on with its follower enabled.
  for (int i = 0; i < 2; ++i) {
    std::string n = std::to_string(i);
    EXPECT_FALSE(on("Stage/AnimalFal" + n));
    EXPECT_TRUE(on("Stage/Animal" + n));
    EXPECT_TRUE(f->get<PathFollower>("Stage/Animal" + n).enabled());
  }
  EXPECT_FALSE(f->get<MinimapMarker>("Things/A1").marker_active);
  EXPECT_TRUE(on("Stage/effect2"));
  EXPECT_FALSE(f->get<Collider>("Things/A1").enabled());
  // The touched point is kept in targetet, and it is this object that is hidden later.
  EXPECT_TRUE(tc().targetet.points_to(&at("Things/A1")));
  f->step();
  EXPECT_TRUE(on("Levels/L9/Marker"));
  // Together with the step above this makes 25 frames, about 0.42 s; the next run ends at about
  // 0.62 s, so the half second lies between them.
  run(0.4);
  EXPECT_TRUE(on("Things/A1"));
  run(0.2);
  EXPECT_FALSE(on("Things/A1"));
  EXPECT_FALSE(errors());
}

TEST_F(Tractor, FewerStillFiguresThanAnimalsIsLoggedByName) {
  start(9, json::array({thing("A1", "Untagged", {trigger(), marker(), {{"class", "MeshRenderer"}}})}));
  // The stage has two animals, so one still figure is now missing, at index 1.
  tc().animalfal.resize(1);
  touch("Things/A1");
  EXPECT_TRUE(f->log().contains_text("field 'animalfal' has no entry 1"));
  // The pairs are worked through in order: index 0 was finished before index 1 failed.
  EXPECT_TRUE(on("Stage/Animal0"));
}

TEST_F(Tractor, TheMilkCanStageCountsL1ContactsZeroTwoThreeFour) {
  start(1, json::array({thing("Stage1", "l1", {marker()})}));
  // F1 is moved off its place so that F2 standing at the same spot can only come from the contact.
  at("Stage/F1").transform().set_position({10, 0, 3});
  struct Contact {
    std::string log;
    int c_after;
    bool co1, co2;  // still shown after the contact
  };
  // The log shows c as it was before the contact. The first contact takes it from 0 straight to 2
  // and hides co1, the next makes it 3 and hides co2 as well, and the last makes it 4.
  const std::vector<Contact> contacts = {{"c=0", 2, false, true}, {"c=2", 3, false, false}, {"c=3", 4, false, false}};
  for (const Contact& k : contacts) {
    SCOPED_TRACE(k.log);
    // These were switched on by the contact before, so they are turned off again to see whether
    // this one does it too. co1 and co2 are left alone, because the table expects them to stay
    // hidden.
    at("Stage/cm").set_active(false);
    at("Stage/F2").set_active(false);
    at("Stage/Can2").set_active(false);
    // Cleared so that the log holds just the line of this contact.
    f->log().clear();
    touch("Things/Stage1");
    EXPECT_EQ(f->log().lines(), std::vector<std::string>{k.log});
    EXPECT_EQ(tc().c, k.c_after);
    EXPECT_EQ(on("Stage/co1"), k.co1);
    EXPECT_EQ(on("Stage/co2"), k.co2);
    // The count is 2 and then 3 after the first two contacts. The third leaves it at 4, and cm
    // stays off.
    EXPECT_EQ(on("Stage/cm"), k.c_after <= 3);  // the first two contacts show it
    EXPECT_FALSE(on("Stage/Can1"));
    EXPECT_TRUE(on("Stage/Can2"));
    EXPECT_FALSE(f->get<MinimapMarker>("Things/Stage1").marker_active);
    EXPECT_FALSE(skinned("Stage/Farmer"));
    EXPECT_TRUE(skinned("Stage/Farmer2"));
    EXPECT_TRUE(on("Stage/F2"));
    expect_near(at("Stage/F2").transform().position(), {10, 0, 3}, "f2 at f1");
    expect_same_rotation(at("Stage/F2").transform().rotation(), at("Stage/F1").transform().rotation(), "f2 as f1");
    EXPECT_FALSE(on("Stage/effect1"));
    EXPECT_TRUE(on("Stage/effect2"));
  }
}

TEST_F(Tractor, TheSecondMilkContactHandsOverToTheBus) {
  start(1, json::array({thing("Milk", "milk")}));
  at("Stage/cm").set_active(true);
  touch("Things/Milk");
  // The first contact leaves d at 2, so the handover below happens on the second contact, which
  // makes it 3.
  EXPECT_EQ(tc().d, 2);
  EXPECT_FALSE(on("Stage/cm"));
  EXPECT_TRUE(on("Stage/cd1"));
  EXPECT_FALSE(on("Stage/cd2"));
  EXPECT_TRUE(skinned("Stage/Farmer"));
  EXPECT_FALSE(skinned("Stage/Farmer2"));
  EXPECT_TRUE(on("Stage/F1"));
  EXPECT_TRUE(on("Stage/effect1"));
  EXPECT_TRUE(on("Stage/Can1"));
  EXPECT_FALSE(on("Stage/Can2"));
  EXPECT_TRUE(f->get<Human_Controller>("Stage/F1").enabled());
  // Control is taken away by hand so that the bus having it after the next contact proves the
  // handover.
  f->get<VehicleController>("Stage/Bus").player_control = false;

  at("Stage/cm").set_active(true);
  touch("Things/Milk");
  EXPECT_EQ(tc().d, 3);
  EXPECT_FALSE(on("Stage/cm"));
  EXPECT_TRUE(on("Stage/cd2"));
  // Both people are switched off as scripts and as objects, so neither reacts to the player once
  // the bus is driven.
  EXPECT_FALSE(f->get<Human_Controller>("Stage/F1").enabled());
  EXPECT_FALSE(f->get<Human_Controller>("Stage/F2").enabled());
  EXPECT_FALSE(f->get<movetoward>("Stage/F2").enabled());
  EXPECT_FALSE(on("Stage/F1"));
  EXPECT_FALSE(on("Stage/F2"));
  EXPECT_TRUE(f->get<VehicleController>("Stage/Bus").player_control);
  // UI/tc holds the driving buttons, which are needed now that there is a vehicle to drive again.
  EXPECT_TRUE(on("UI/tc"));
  EXPECT_FALSE(on("UI/cf"));
  SceneObject& bus = at("Stage/Bus");
  // The map camera, the minimap and the chase camera each keep a target of their own, so all three
  // have to be moved to the bus.
  EXPECT_TRUE(f->get<MapCamera>("MapCam").Target.points_to(&bus));
  EXPECT_TRUE(f->get<MinimapController>("MapCanvas").player.points_to(&bus));
  EXPECT_TRUE(f->get<FollowCamera>("ChaseCam").target.points_to(&bus));
  EXPECT_TRUE(on("Stage/cylinder"));
  EXPECT_TRUE(on("Stage/effect3"));
  EXPECT_FALSE(on("Stage/effect1"));

  touch("Things/Milk");  // later contacts only run the common steps
  EXPECT_EQ(tc().d, 4);
  // The common steps show F1 and effect1 on this contact, while the handover left both hidden. On
  // the second contact the handover therefore has the last word. The script on F1 stays disabled.
  EXPECT_TRUE(on("Stage/F1"));
  EXPECT_TRUE(on("Stage/effect1"));
  EXPECT_FALSE(f->get<Human_Controller>("Stage/F1").enabled());
}

TEST_F(Tractor, AFieldPlaysTheFarmerSceneOnlyInLevelFive) {
  // Level 4 is the counter-example: the grain and the marker react in both levels, the farmers,
  // the cameras and the field itself only in level 5.
  for (int level : {5, 4}) {
    SCOPED_TRACE(level);
    start(level, json::array({thing("Patch", "Untagged", {marker()}, {thing("FieldC", "Untagged")})}));
    at("Stage/F1").transform().set_position({10, 0, 3});
    touch("Things/Patch/FieldC");
    bool five = level == 5;
    EXPECT_EQ(skinned("Stage/Farmer"), !five);
    EXPECT_EQ(on("Things/Patch/FieldC"), !five);
    EXPECT_EQ(on("Stage/Cam1"), !five);
    EXPECT_EQ(on("Stage/Cam2"), five);
    EXPECT_EQ(on("Stage/F2"), five);
    if (five) expect_near(at("Stage/F2").transform().position(), {10, 0, 3}, "f2 at f1");
    EXPECT_TRUE(on("Stage/ParticlesGrains"));
    // The marker is on the parent of the field, so the field's own object has none to switch off.
    EXPECT_FALSE(f->get<MinimapMarker>("Things/Patch").marker_active);
    // The field is hidden by now in level 5, but the exit still has to stop the particles.
    leave("Things/Patch/FieldC");
    EXPECT_FALSE(on("Stage/ParticlesGrains"));
  }
}

TEST_F(Tractor, LeavingAFieldHidesTheGrainParticlesEvenDuringAMissionPointStage) {
  start(2, json::array({thing("MP", "Mission", {trigger(), marker()}, {thing("Park", "Untagged")}),
                        thing("FieldC", "Untagged")}));
  touch("Things/MP");
  ASSERT_TRUE(on("Stage/ParticlesGrains"));
  // The tractor never entered this field. The exit goes by the name alone and does not ask who
  // started the particles, so it ends them well before the seven seconds of the mission stage.
  leave("Things/FieldC");
  EXPECT_FALSE(on("Stage/ParticlesGrains"));
}

TEST_F(Tractor, TheLoaderParksAndFreezesTractorAndTrailerAndSwapsTheFarmer) {
  for (bool arrow : {true, false}) {
    SCOPED_TRACE(arrow ? "with an arrow" : "without an arrow");
    start(11, json::array({thing("Loader", "Untagged", {marker()}, {}, {-6, 0, 12}, {0, 270, 0})}));
    // Hidden beforehand, so that its being shown below can only come from the loader.
    at("Stage/Arrow").set_active(false);
    // The reference to the arrow may be empty: the stage then has to run to its end without it,
    // which the error check at the bottom confirms.
    if (!arrow) tc().Arrow = ObjectRef();
    touch("Things/Loader");
    if (arrow) {
      EXPECT_TRUE(on("Stage/Arrow"));
    }
    EXPECT_FALSE(on("Stage/effect1"));
    EXPECT_TRUE(on("Stage/effect2"));
    expect_near(at("Tractor").transform().position(), {-6, 0, 12}, "tractor");
    expect_same_rotation(at("Tractor").transform().rotation(), Quat::euler(0, 270, 0), "tractor");
    EXPECT_FALSE(f->get<VehicleController>("Tractor").player_control);
    EXPECT_TRUE(body("Tractor").frozen());
    expect_same_rotation(at("Stage/Trailer").transform().rotation(), Quat::euler(0, 270, 0), "trailer");
    EXPECT_TRUE(body("Stage/Trailer").frozen());
    // The loader disappears with the contact itself, whereas the bus arrival point stays for
    // another half second.
    EXPECT_FALSE(on("Things/Loader"));
    EXPECT_FALSE(on("Stage/Cam1"));
    EXPECT_TRUE(on("Stage/Cam2"));
    EXPECT_FALSE(on("Stage/Farmer"));
    EXPECT_TRUE(on("Stage/F1"));
    EXPECT_FALSE(on("Stage/s1"));
    EXPECT_FALSE(on("Stage/s2"));
    // F1 takes over the place and the turn of the farmer, who is hidden in the same contact.
    expect_near(at("Stage/F1").transform().position(), {-4, 0, 8}, "f1 where the farmer stood");
    expect_same_rotation(at("Stage/F1").transform().rotation(), Quat::euler(0, 45, 0), "f1 as the farmer");
    EXPECT_FALSE(f->get<MinimapMarker>("Things/Loader").marker_active);
    EXPECT_TRUE(on("Stage/cylinder"));
    EXPECT_TRUE(tc().targetet.points_to(&at("Things/Loader")));
    // Gives delayed steps a second to run, so that a failure in them would be logged as well.
    run(1);
    EXPECT_FALSE(errors());
  }
}

TEST_F(Tractor, TheWheatDropStopsTheCountdownAndCompletesTenSecondsLater) {
  start(3,
        json::array(
            {thing("Drop", "DropWheat", {marker()}, {thing("Spot", "Untagged", {}, {}, {40, 0, 40}, {0, 180, 0})})}),
        8);
  run(7.1);  // 6 s left on the countdown
  ASSERT_EQ(f->get<Text>("UI/GamePlayPanel/TimeTxt").text, "06");
  touch("Things/Drop");
  EXPECT_TRUE(body("Tractor").frozen());
  EXPECT_FALSE(on("Stage/Cam1"));  // the main camera
  EXPECT_TRUE(on("Stage/WheatDropCamera"));
  // The pose comes from the child Spot; the drop itself stands at the origin.
  expect_near(at("Tractor").transform().position(), {40, 0, 40}, "tractor");
  expect_same_rotation(at("Tractor").transform().rotation(), Quat::euler(0, 180, 0), "tractor");
  EXPECT_FALSE(f->get<MinimapMarker>("Things/Drop").marker_active);
  EXPECT_TRUE(f->get<Animator>("Tractor/Arm/Unloader").enabled());
  // The three runs from here end about 1.05 s, 9.85 s and 10.05 s after the contact, the last two
  // on either side of the ten seconds.
  run(1.05);
  expect_same_rotation(at("Tractor/Arm").transform().rotation(), Quat::identity(), "arm");
  run(8.8);
  EXPECT_FALSE(f->log().contains("mission complete fun"));
  EXPECT_FALSE(on("UI/FailedPanel"));  // the countdown would have run out by now
  run(0.2);
  EXPECT_EQ(f->log().count("mission complete fun"), 1);
  EXPECT_TRUE(on("UI/CompletePanel"));
  // The display still reads what it did before the contact, so the countdown stood still for the
  // whole ten seconds.
  EXPECT_EQ(f->get<Text>("UI/GamePlayPanel/TimeTxt").text, "06");
  // Completing level 3 raises the unlocked level to 3 + 1.
  EXPECT_EQ(f->prefs().get_int("lock"), 4);
}

TEST_F(Tractor, ASmallWheatPieceCountsOnceAndShowsItsTwoChildren) {
  start(8, json::array({thing("Piece", "WheatSmall", {trigger()},
                              {{{"name", "Cut"}, {"active", false}}, {{"name", "Sheaf"}, {"active", false}}})}));
  touch("Things/Piece");
  // With its collider off the piece can no longer be run into, which is what keeps it to a single
  // count.
  EXPECT_FALSE(f->get<Collider>("Things/Piece").enabled());
  EXPECT_TRUE(on("Things/Piece/Cut"));
  EXPECT_TRUE(on("Things/Piece/Sheaf"));
  // Counted without the grain button having been pressed, unlike the checkpoints.
  EXPECT_EQ(gc().CheckpointCounter, 1);
}

}  // namespace
}  // namespace furrow::testing
