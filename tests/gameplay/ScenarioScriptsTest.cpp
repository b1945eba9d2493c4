/*
 * Loads small JSON scenes around one or two scripted volumes, sends trigger entries to them by
 * hand and checks which objects end up shown, moved, frozen or released. The scripts choose their
 * reaction by the tag or name of the entering object, so the scenes hold bare objects that exist
 * just to carry one. Scenario::load steps once before the first entry to let the scripts start,
 * and the checks mostly read the result straight after an entry. Tests that loop over cases build
 * a new SceneFixture for each, because one swap would otherwise carry over into the next case. The
 * bus level runs inside the gameplay scene instead, since completing a mission goes through its
 * controller.
 */
#include <gtest/gtest.h>

#include "GameplayScene.h"
#include "SceneFixture.h"
#include "gameplay/gameplaycontroller.h"
#include "gameplay/level9.h"
#include "platform/minimap/Minimap.h"
#include "platform/nav/PathFollower.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderers.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow::testing {
namespace {

struct Scenario : ::testing::Test {
  SceneFixture f;
  void load(std::string_view json_text) {
    f.load(json_text);
    f.step();
  }
  // The volume comes first and the visitor second: the script on the volume is the one that
  // reacts.
  void enter(const std::string& volume, const std::string& other) {
    f.world().send_trigger_enter(f.at(volume), f.at(other));
  }
  // Hidden objects have to be found as well, since many of the paths asked for start inactive.
  bool on(const std::string& path) { return f.at(path).active_self(); }
  // Which of the named objects are shown, in order ("frt2 thrw").
  std::string shown(const std::vector<std::string>& paths) {
    // The string follows the order of the list passed in, not the order in which things were
    // shown, so one comparison covers both the shown and the hidden objects.
    std::string s;
    for (const std::string& p : paths)
      if (on(p)) s += (s.empty() ? "" : " ") + p;
    return s;
  }
  // Driving needs both halves, control given back and the body no longer frozen, so one of them
  // alone does not count as released.
  bool released(const std::string& vehicle) {
    return f.get<VehicleController>(vehicle).player_control && !f.get<RigidBody>(vehicle).frozen();
  }
  // The opposite of released, set by hand so that a later release can only come from the script
  // under test.
  void freeze(const std::string& vehicle) {
    f.get<VehicleController>(vehicle).player_control = false;
    f.get<RigidBody>(vehicle).freeze();
  }
};

TEST_F(Scenario, EachCrateTagSwapsItsCrateForTheThrownCopy) {
  const std::vector<std::string> all = {"frt1", "frt2", "frt3", "thrw", "thrw2", "thrw3"};
  // Each row pairs a tag with what is shown after one entry: a1 hides frt1 and shows thrw, leaving
  // "frt2 frt3 thrw". No crate answers to a4, so its row is the starting state.
  for (auto [tag, after] : std::vector<std::pair<std::string, std::string>>{
           {"a1", "frt2 frt3 thrw"}, {"a2", "frt1 frt3 thrw2"}, {"a3", "frt1 frt2 thrw3"}, {"a4", "frt1 frt2 frt3"}}) {
    SCOPED_TRACE(tag);
    SceneFixture g;
    g.load(R"({"objects": [
      {"name": "Truck", "components": [{"class": "l11", "frt1": "frt1", "frt2": "frt2", "frt3": "frt3",
                                        "thrw": "thrw", "thrw2": "thrw2", "thrw3": "thrw3"}]},
      {"name": "frt1"}, {"name": "frt2"}, {"name": "frt3"},
      {"name": "thrw", "active": false}, {"name": "thrw2", "active": false}, {"name": "thrw3", "active": false},
      {"name": "Hand", "tag": ")" +
           tag + R"("}]})");
    g.step();
    g.world().send_trigger_enter(g.at("Truck"), g.at("Hand"));
    // Scenario::shown reads the fixture f, so the same string is built here from g.
    std::string s;
    for (const std::string& p : all)
      if (g.at(p).active_self()) s += (s.empty() ? "" : " ") + p;
    EXPECT_EQ(s, after);
  }
}

// The two FieldC objects tell the script's rows apart: the one under Patch has just the name, the
// one under Both has the name and the tag l1. F1 gets a position and a turn of its own so that F2,
// which starts without either, shows whether it took them over.
constexpr const char* kFarmerScene = R"({"objects": [
  {"name": "Volume", "components": [{"class": "l1s", "f1": "F1", "f2": "F2", "ParticlesGrains": "Grains",
                                     "cam1": "Cam1", "cam2": "Cam2"}]},
  {"name": "F1", "position": [4, 0, 4], "rotation": [0, 60, 0]}, {"name": "F2", "active": false},
  {"name": "Grains", "active": false}, {"name": "Cam1"}, {"name": "Cam2", "active": false},
  {"name": "Stage", "tag": "l1"},
  {"name": "Patch", "components": [{"class": "MinimapMarker"}], "children": [{"name": "FieldC"}]},
  {"name": "Both", "components": [{"class": "MinimapMarker"}],
   "children": [{"name": "FieldC", "tag": "l1"}]}]})";

TEST_F(Scenario, TheFarmerSceneSwapsTheFarmersAndAFieldStartsTheGrain) {
  load(kFarmerScene);
  enter("Volume", "Stage");
  EXPECT_FALSE(on("Stage"));
  // The tag l1 swaps cameras and farmers but leaves Grains off; that belongs to the field's name.
  EXPECT_EQ(shown({"Cam1", "Cam2", "F2", "Grains"}), "Cam2 F2");
  EXPECT_EQ(f.at("F2").transform().position(), f.at("F1").transform().position());
  EXPECT_LT(angle_between(f.at("F2").transform().rotation(), Quat::euler(0, 60, 0)), 0.01f);
  // With the name alone the grain starts and the field stays shown, while the marker that goes out
  // sits on its parent, Patch.
  enter("Volume", "Patch/FieldC");
  EXPECT_TRUE(on("Grains"));
  EXPECT_TRUE(on("Patch/FieldC"));
  EXPECT_FALSE(f.get<MinimapMarker>("Patch").marker_active);
}

TEST_F(Scenario, AFarmerSceneObjectNamedFieldCRunsBothRows) {
  load(kFarmerScene);
  enter("Volume", "Both/FieldC");
  // Hiding the object is the work of the tag row and showing Grains that of the name row, so
  // matching the first must not end the search.
  EXPECT_FALSE(on("Both/FieldC"));
  EXPECT_TRUE(on("F2"));
  EXPECT_TRUE(on("Grains"));
  EXPECT_FALSE(f.get<MinimapMarker>("Both").marker_active);
}

// Pen and Yard refer to the same figures, bus and cameras, so a test sends its entries to one of
// them only. Cow, Sheep and Goat carry the tags a1 to a3 and are the visitors; A1 to A3 and On1 to
// On3 are the figures that the script hides and shows.
constexpr const char* kAnimalsScene = R"({"objects": [
  {"name": "Pen", "components": [
    {"class": "level9", "animal1": "A1", "animal2": "A2", "animal3": "A3", "animalon1": "On1", "animalon2": "On2",
     "animalon3": "On3", "bus": "Bus", "lstpnt": "Last", "cam1": "Cam1", "cam2": "Cam2"}]},
  {"name": "Yard", "components": [
    {"class": "animalonof", "animal1": "A1", "animal2": "A2", "animalon1": "On1", "animalon2": "On2",
     "bus": "Bus", "lstpnt": "Last", "cam1": "Cam1", "cam2": "Cam2"}]},
  {"name": "A1"}, {"name": "A2"}, {"name": "A3"},
  {"name": "On1", "active": false}, {"name": "On2", "active": false}, {"name": "On3", "active": false},
  {"name": "Bus", "components": [{"class": "RigidBody"}, {"class": "VehicleController"}]},
  {"name": "Last", "active": false}, {"name": "Cam1", "active": false}, {"name": "Cam2"},
  {"name": "Cow", "tag": "a1"}, {"name": "Sheep", "tag": "a2"}, {"name": "Goat", "tag": "a3"}]})";

TEST_F(Scenario, ThreeAnimalsGoOnInOrderAndTheThirdReleasesTheBus) {
  load(kAnimalsScene);
  freeze("Bus");
  enter("Pen", "Sheep");  // out of turn
  // An animal out of turn is ignored altogether: it does not count, and its figure A2 stays. The
  // same Sheep is accepted below, once Cow has been counted.
  EXPECT_EQ(f.get<level9>("Pen").count, 0);
  EXPECT_TRUE(on("A2"));
  enter("Pen", "Cow");
  enter("Pen", "Sheep");
  EXPECT_FALSE(released("Bus"));
  EXPECT_EQ(shown({"A1", "A2", "A3", "On1", "On2", "On3"}), "A3 On1 On2");
  enter("Pen", "Goat");
  EXPECT_EQ(shown({"A1", "A2", "A3", "On1", "On2", "On3"}), "On1 On2 On3");
  // One line for each accepted animal, holding the new count; the Sheep that came too early left
  // none.
  EXPECT_EQ(f.log().lines(), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_TRUE(released("Bus"));
  EXPECT_EQ(shown({"Cam1", "Cam2", "Last"}), "Cam1 Last");

  // A1 was hidden by the first Cow. It is shown again so that a second firing would be noticed by
  // its disappearing.
  f.at("A1").set_active(true);
  enter("Pen", "Cow");  // done: nothing fires again
  EXPECT_TRUE(on("A1"));
  EXPECT_EQ(f.get<level9>("Pen").count, 3);
  EXPECT_EQ(f.log().lines().size(), 3u);
}

TEST_F(Scenario, TwoAnimalsGoOnInOrderAndTheSecondReleasesTheBus) {
  load(kAnimalsScene);
  freeze("Bus");
  // The same order rule as in the pen: a2 does nothing until a1 has been in.
  enter("Yard", "Sheep");
  EXPECT_TRUE(on("A2"));
  enter("Yard", "Cow");
  EXPECT_FALSE(released("Bus"));
  enter("Yard", "Sheep");
  EXPECT_TRUE(released("Bus"));
  EXPECT_EQ(shown({"A1", "A2", "On1", "On2", "Cam1", "Cam2", "Last"}), "On1 On2 Cam1 Last");
  EXPECT_EQ(f.log().lines(), (std::vector<std::string>{"1", "2"}));
  // Both animals are in and a3 has no step here, so the log stays at two lines.
  enter("Yard", "Goat");
  EXPECT_EQ(f.log().lines().size(), 2u);
}

TEST_F(Scenario, TheBusLevelParksTheBusAtItsArrivalAndCompletesAtTheEnd) {
  GameplaySceneOptions o;
  o.extra_roots = json::parse(R"([
    {"name": "BusVolume", "components": [
      {"class": "m5", "cam1": "Cam1", "cam2": "Cam2", "bus": "Bus", "trali": "Trailer", "animal": ["Animal0", "Animal1"],
       "animalfal": ["Still0", "Still1"], "effect1": "E1", "effect2": "E2"}]},
    {"name": "Cam1"}, {"name": "Cam2", "active": false}, {"name": "E1"}, {"name": "E2", "active": false},
    {"name": "Bus", "components": [{"class": "RigidBody"}, {"class": "VehicleController"}]},
    {"name": "Trailer", "components": [{"class": "RigidBody"}]},
    {"name": "Animal0", "active": false, "components": [{"class": "PathFollower", "enabled": false}]},
    {"name": "Animal1", "active": false, "components": [{"class": "PathFollower", "enabled": false}]},
    {"name": "Still0"}, {"name": "Still1"},
    {"name": "A1", "tag": "Complete", "position": [12, 0, 7], "rotation": [0, 135, 0],
     "components": [{"class": "MeshRenderer"}, {"class": "MinimapMarker"}, {"class": "Collider", "is_trigger": true}]},
    {"name": "End", "tag": "Complete"}])");
  // The level is read from this preference when the scene starts, so it has to be set before the
  // load.
  f.prefs().set_int("SM", 12);
  load(gameplay_scene(o).dump());
  gameplaycontroller& gc = f.get<gameplaycontroller>("Controller");

  enter("BusVolume", "A1");  // named A1 and tagged Complete: only the arrival
  EXPECT_FALSE(gc.MissionCompete);
  EXPECT_FALSE(f.get<MeshRenderer>("A1").enabled());
  EXPECT_EQ(shown({"E1", "E2", "Cam1", "Cam2", "Still0", "Still1", "Animal0", "Animal1"}), "E2 Cam2 Animal0 Animal1");
  EXPECT_FALSE(f.get<VehicleController>("Bus").player_control);
  EXPECT_TRUE(f.get<RigidBody>("Bus").frozen());
  // The bus takes over both the position and the rotation of the arrival point; for the trailer
  // just the rotation is checked.
  EXPECT_EQ(f.at("Bus").transform().position(), Vec3(12, 0, 7));
  EXPECT_LT(angle_between(f.at("Bus").transform().rotation(), Quat::euler(0, 135, 0)), 0.01f);
  EXPECT_LT(angle_between(f.at("Trailer").transform().rotation(), Quat::euler(0, 135, 0)), 0.01f);
  // The animals start hidden with their followers disabled, so showing them would not be enough to
  // make them walk.
  EXPECT_TRUE(f.get<PathFollower>("Animal0").enabled());
  EXPECT_TRUE(f.get<PathFollower>("Animal1").enabled());
  EXPECT_FALSE(f.get<MinimapMarker>("A1").marker_active);
  EXPECT_FALSE(f.get<Collider>("A1").enabled());
  // Sixty steps are one second, twice the delay after which the tractor's arrival point is hidden.
  f.step(60);
  EXPECT_TRUE(on("Levels/L12/Marker"));
  EXPECT_TRUE(on("A1"));  // unlike the tractor's arrival, the point stays

  // Nothing holds back a repeat, so the same volume completes the mission twice. A step follows
  // each entry to give the controller a frame to deal with it before the next.
  enter("BusVolume", "End");
  f.step();
  enter("BusVolume", "End");
  f.step();
  EXPECT_EQ(f.log().count("mission complete fun"), 2);
}

TEST_F(Scenario, EachCrateGoesOnTheVehicleAtItsSlot) {
  struct Case {
    std::string tag, crate, loaded, slot;
    std::vector<std::string> shows;
  };
  for (const Case& c : std::vector<Case>{{"a1", "frt1", "bck1", "frt11", {"s1", "s2"}},
                                         {"a2", "frt2", "bck2", "frt22", {"s3", "s4"}},
                                         {"a3", "frt3", "bck3", "frt33", {"s5", "s6"}}}) {
    SCOPED_TRACE(c.tag);
    SceneFixture g;
    std::string objs;
    for (const char* n : {"frt1", "frt2", "frt3"}) objs += std::string(R"({"name": ")") + n + R"("},)";
    // The slots are named by i * 11, so frt11, frt22 and frt33, and stand at x = 1, 2 and 3 to be
    // told apart. They are turned by 90 degrees so that a copied rotation would show on the loaded
    // crate.
    for (int i = 1; i <= 3; ++i)
      objs += R"({"name": "frt)" + std::to_string(i * 11) + R"(", "position": [)" + std::to_string(i) +
              R"(, 2, 0], "rotation": [0, 90, 0]},)";
    // Every piece added in these loops ends with a comma, which is valid only because Hand and
    // Truck follow it in the list.
    for (const char* n : {"bck1", "bck2", "bck3", "s1", "s2", "s3", "s4", "s5", "s6"})
      objs += std::string(R"({"name": ")") + n + R"(", "active": false},)";
    g.load(R"({"objects": [)" + objs + R"(
      {"name": "Hand", "tag": ")" +
           c.tag + R"("},
      {"name": "Truck", "components": [{"class": "fruits", "frt1": "frt1", "frt11": "frt11", "frt2": "frt2",
        "frt22": "frt22", "frt3": "frt3", "frt33": "frt33", "bck1": "bck1", "bck2": "bck2", "bck3": "bck3",
        "s1": "s1", "s2": "s2", "s3": "s3", "s4": "s4", "s5": "s5", "s6": "s6"}]}]})");
    g.step();
    g.world().send_trigger_enter(g.at("Truck"), g.at("Hand"));
    EXPECT_EQ(g.at(c.loaded).transform().position(), g.at(c.slot).transform().position());
    EXPECT_EQ(g.at(c.loaded).transform().rotation(), Quat::identity());  // position only
    EXPECT_TRUE(g.at(c.loaded).active_self());
    EXPECT_FALSE(g.at(c.crate).active_self());
    // Exactly two shown, together with the two names checked below, means that none of the other
    // four came on.
    int shown_count = 0;
    for (const char* n : {"s1", "s2", "s3", "s4", "s5", "s6"}) shown_count += g.at(n).active_self();
    EXPECT_EQ(shown_count, 2);
    for (const std::string& s : c.shows) EXPECT_TRUE(g.at(s).active_self()) << s;
  }
}

// The scene starts loaded: bck1 to bck3 and s1 to s4 are shown, while the walkers frt2 and frt3
// are hidden with their followers off. bck1 and bck2 stand at different places, which tells where
// each walker picked up its crate.
constexpr const char* kCratesOffScene = R"({"objects": [
  {"name": "Volume", "components": [{"class": "fruits1", "idle": "Idle", "frt2": "frt2", "frt3": "frt3",
    "bck1": "bck1", "bck2": "bck2", "bck3": "bck3", "s1": "s1", "s2": "s2", "s3": "s3", "s4": "s4",
    "bus": "Bus", "trali": "Trailer", "cam1": "Cam1", "cam2": "Cam2"}]},
  {"name": "Idle", "active": false},
  {"name": "frt2", "active": false, "components": [{"class": "PathFollower", "enabled": false}]},
  {"name": "frt3", "active": false, "components": [{"class": "PathFollower", "enabled": false}]},
  {"name": "bck1", "position": [1, 1, 1]}, {"name": "bck2", "position": [2, 2, 2]}, {"name": "bck3"},
  {"name": "s1"}, {"name": "s2"}, {"name": "s3"}, {"name": "s4"},
  {"name": "Bus", "components": [{"class": "RigidBody"}, {"class": "VehicleController"}]},
  {"name": "Trailer", "components": [{"class": "RigidBody"}]},
  {"name": "Cam1", "active": false}, {"name": "Cam2"},
  {"name": "Walker", "tag": "wman"}, {"name": "Porter", "tag": "Back"}, {"name": "End", "tag": "Complete"}]})";

TEST_F(Scenario, WalkersCarryTheCratesOffAndTheEndReleasesBusAndTrailer) {
  load(kCratesOffScene);
  freeze("Bus");
  // The trailer has a body but no VehicleController, so freeze and released cannot be used on it.
  f.get<RigidBody>("Trailer").freeze();
  const std::vector<std::string> all = {"frt2", "frt3", "bck1", "bck2", "bck3", "s1", "s2", "s3", "s4", "Idle"};
  enter("Volume", "Walker");
  // The first walker takes bck1 with s1 and s2, and frt2 appears at (1, 1, 1), where that crate
  // stood. The second entry does the same with bck2, s3, s4 and frt3.
  EXPECT_EQ(shown(all), "frt2 bck2 bck3 s3 s4");
  EXPECT_EQ(f.at("frt2").transform().position(), Vec3(1, 1, 1));
  EXPECT_TRUE(f.get<PathFollower>("frt2").enabled());
  enter("Volume", "Porter");
  EXPECT_EQ(shown(all), "frt2 frt3 bck3");
  EXPECT_EQ(f.at("frt3").transform().position(), Vec3(2, 2, 2));
  EXPECT_TRUE(f.get<PathFollower>("frt3").enabled());
  EXPECT_FALSE(released("Bus"));
  enter("Volume", "End");
  // The last crate goes without a walker of its own; Idle is shown in its stead.
  EXPECT_EQ(shown(all), "frt2 frt3 Idle");
  EXPECT_TRUE(released("Bus"));
  EXPECT_FALSE(f.get<RigidBody>("Trailer").frozen());
  EXPECT_EQ(shown({"Cam1", "Cam2"}), "Cam1");
}

TEST_F(Scenario, CubesVanishAndWalkersSwapTheMen) {
  load(R"({"objects": [
    {"name": "Sink", "components": [{"class": "final"}]},
    {"name": "Gate", "components": [{"class": "manscollider", "man1": "Man1", "man2": "Man2"}]},
    {"name": "Man1"}, {"name": "Man2", "active": false},
    {"name": "Cube", "tag": "cube"}, {"name": "Ball", "tag": "ball"}, {"name": "Walker", "tag": "wman"}]})");
  // Ball has a tag that neither script knows, so both entries must leave the scene as it was.
  enter("Sink", "Ball");
  enter("Gate", "Ball");
  EXPECT_EQ(shown({"Cube", "Ball", "Man1", "Man2"}), "Cube Ball Man1");
  // The sink hides the visitor itself, whereas the gate leaves Walker alone and swaps its own two
  // men.
  enter("Sink", "Cube");
  enter("Gate", "Walker");
  EXPECT_EQ(shown({"Cube", "Ball", "Man1", "Man2"}), "Ball Man2");
}

}  // namespace
}  // namespace furrow::testing
