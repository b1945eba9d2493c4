/*
 * Paints a small farm from above and checks the colour found at chosen points, then checks where
 * markers land on a round map that turns with the player. The plan tests load a scene, run a
 * frame, call paint_minimap_plan once and sample the picture in world metres. The view tests share
 * a fixture with a player, a map and one marker, move those objects and ask minimap_view for the
 * spots again. Expected values come from the sizes in the scene text, so the scene and the points
 * must be changed together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "SceneFixture.h"
#include "platform/minimap/Minimap.h"
#include "platform/minimap/MinimapPicture.h"
#include "platform/scene/SceneLoader.h"

using furrow::testing::SceneFixture;

namespace furrow {
namespace {

// kField, kRoof, kDirt and kCrown repeat the colours written in kFarm and must stay equal to them.
// kGrass and kAsphalt reach the painter through the look instead. Any two of the six differ by
// more than the tolerance of near in some channel, so a match names one surface.
constexpr Colour kGrass{0.4f, 0.6f, 0.3f, 1};
constexpr Colour kAsphalt{0.3f, 0.3f, 0.32f, 1};  // what the test's texture lookup says asphalt looks like
constexpr Colour kField{0.85f, 0.7f, 0.3f, 1};
constexpr Colour kRoof{0.6f, 0.1f, 0.1f, 1};
constexpr Colour kDirt{0.6f, 0.45f, 0.3f, 1};
constexpr Colour kCrown{0.2f, 0.5f, 0.2f, 1};

// Compares red, green and blue with a tolerance of 0.02, about five steps of an 8-bit channel,
// which leaves room for rounding in the picture. Alpha is not compared.
bool near(Colour a, Colour b) {
  return std::fabs(a.r - b.r) < 0.02f && std::fabs(a.g - b.g) < 0.02f && std::fabs(a.b - b.b) < 0.02f;
}
std::string show(Colour c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// A small farm: a road running north-south, a field east of it with a barn on
// it, a yard turned by 45 degrees, a tree's crown, and what must not show: a
// vehicle on the road, a mission's translucent beacon, an object switched off.
const char* kFarm = R"({"objects": [
  {"name": "Road", "position": [-20, 0.035, 0], "components": [
    {"class": "MeshRenderer", "size": [6, 0.07, 200], "texture": "textures/asphalt.png"}]},
  {"name": "Field", "position": [20, 0.025, 0], "components": [
    {"class": "MeshRenderer", "size": [30, 0.05, 60], "colour": [0.85, 0.7, 0.3]}]},
  {"name": "Barn", "position": [20, 3, 10], "components": [
    {"class": "MeshRenderer", "size": [8, 6, 6], "colour": [0.6, 0.1, 0.1]}]},
  {"name": "Yard", "position": [0, 0.02, -30], "rotation": [0, 45, 0], "components": [
    {"class": "MeshRenderer", "size": [10, 0.04, 10], "colour": [0.6, 0.45, 0.3]}]},
  {"name": "Tree", "position": [-5, 3, 20], "components": [
    {"class": "MeshRenderer", "mesh": "Sphere", "size": [4, 4, 4], "colour": [0.2, 0.5, 0.2]}]},
  {"name": "Truck", "position": [-20, 1, -10], "components": [{"class": "RigidBody"}], "children": [
    {"name": "Body", "components": [{"class": "MeshRenderer", "size": [2, 2, 5], "colour": [0.1, 0.2, 0.9]}]}]},
  {"name": "Beacon", "position": [-20, 1, 30], "components": [
    {"class": "MeshRenderer", "mesh": "Cylinder", "size": [5, 2, 5], "colour": [0.2, 0.6, 1, 0.4]}]},
  {"name": "Stored", "active": false, "position": [-40, 0.5, 0], "components": [
    {"class": "MeshRenderer", "size": [6, 1, 6], "colour": [1, 0, 1]}]}
]})";

// Both farm tests paint through here, so they sample the same plan. 256 pixels of 0.5 m make a
// square of 128 m round the origin, reaching 64 m each way: the road, 200 m long, runs out of the
// picture at both ends.
MinimapPicture paint_farm(SceneFixture& f) {
  f.load(kFarm);
  f.step();
  MinimapPlanLook look;
  look.ground = kGrass;
  look.side = 256;
  look.metres_per_pixel = 0.5f;
  // Stands in for reading the image file. Any other name gives white, which matches none of the
  // expected colours, so asking for the wrong texture shows up as a failed point.
  look.texture_colour = [](const std::string& name) {
    return name == "textures/asphalt.png" ? kAsphalt : Colour{1, 1, 1, 1};
  };
  return paint_minimap_plan(f.world(), {0, 0, 0}, look);
}

// The points are picked close to outlines, where a wrong size, turn or drawing order changes the
// colour, rather than only in the middle of each shape.
TEST(MinimapPlan, ShowsEachShapeFromAboveInItsColourAndLeavesOutWhatMoves) {
  SceneFixture f;
  MinimapPicture plan = paint_farm(f);
  struct Case {
    float x, z;
    Colour expected;
    const char* what;
  };
  // Offsets are written from each object's centre. The yard's half side is 5 m and its half
  // diagonal about 7.07 m: turned by 45 degrees it covers 6.5 m straight out, but not (4.5, 4.5),
  // where the two offsets add up to 9. The crown's radius is 2 m, and (1.6, 1.6) lies about 2.26 m
  // from its middle.
  const Case cases[] = {
      {-20, 50, kAsphalt, "the road, in its texture's colour"},
      {-22.5f, -60, kAsphalt, "the road near its edge"},
      {-24, 0, kGrass, "beside the road"},
      {20, -20, kField, "the field"},
      {20, 10, kRoof, "the barn, standing on the field, over it"},
      {0, -30 + 6.5f, kDirt, "the turned yard's corner, beyond its unturned half-size"},
      {4.5f, -30 + 4.5f, kGrass, "inside the yard's unturned square but outside the turned one"},
      {-5 + 1.2f, 20, kCrown, "the crown, off its middle"},
      {-5 + 1.6f, 20 + 1.6f, kGrass, "inside the crown's square but outside its circle"},
      {-20, -10, kAsphalt, "under the truck: vehicles move, the plan shows the road"},
      {-20, 30, kAsphalt, "under the mission's beacon"},
      {-40, 0, kGrass, "where the object switched off stands"},
      {200, 0, kGrass, "beyond the picture"},
  };
  // EXPECT rather than ASSERT lets the remaining points be checked after one fails, and the
  // message gives the colour found beside the one wanted.
  for (const Case& c : cases) {
    Colour got = plan.at(c.x, c.z);
    EXPECT_TRUE(near(got, c.expected)) << c.what << ": " << show(got) << ", wanted " << show(c.expected);
  }
}

TEST(MinimapPlan, WhatStandsUpHasADarkerEdgeAndFlatGroundDoesNot) {
  SceneFixture f;
  MinimapPicture plan = paint_farm(f);
  // The barn is 8 m wide, so its wall is 4 m from the middle and this sample lies 0.2 m inside it,
  // within the outermost pixel or so. With a roof red of 0.6 the edge has to stay below 0.48.
  Colour edge = plan.at(20 - 3.8f, 10), middle = plan.at(20, 10);
  EXPECT_LT(edge.r, middle.r * 0.8f) << "the barn's wall from above " << show(edge) << ", its roof " << show(middle);
  // The field ends 15 m from its middle, so this is also 0.2 m inside an edge, but of a slab only
  // 0.05 m high.
  EXPECT_TRUE(near(plan.at(20 + 14.8f, -20), kField)) << "the field's edge keeps its colour";
}

TEST(MinimapPlan, AModelShowsItsPartsFromAbove) {
  // Declared before the fixture so that it is destroyed after it: the scene's renderers go first,
  // the library they loaded from last.
  ContentLibrary library{FURROW_CONTENT_SOURCE_DIR};
  set_default_content_library(&library);
  SceneFixture f;
  f.load(R"({"objects": [{"name": "Silo", "position": [10, 0, 10], "components": [
    {"class": "MeshRenderer", "model": "models/silo.glb"}]}]})");
  f.step();
  MinimapPlanLook look;
  look.ground = kGrass;
  look.side = 128;
  MinimapPicture plan = paint_minimap_plan(f.world(), {0, 0, 0}, look);
  // Cleared before the ASSERT below, which leaves the test at once when it fails. Otherwise the
  // default could keep pointing at a local library that no longer exists.
  set_default_content_library(nullptr);
  // Tells a model that did not load apart from one that loaded and was not painted.
  ASSERT_NE(f.at("Silo").get_component<MeshRenderer>()->model_data(), nullptr);
  EXPECT_FALSE(near(plan.at(10, 10), kGrass)) << "the silo stands there";
  EXPECT_TRUE(near(plan.at(10, -10), kGrass));
}

// A map 40 m across (20 m from the middle to the rim) on a player at (100, 50).
struct MinimapViewTest : ::testing::Test {
  SceneFixture f;
  void SetUp() override {
    f.load(R"({"objects": [
      {"name": "Player", "position": [100, 1, 50]},
      {"name": "Map", "components": [{"class": "MinimapController", "player": "Player", "range": 40}]},
      {"name": "Point", "position": [110, 0, 50], "components": [{"class": "MinimapMarker", "colour": [1, 0, 1]}]}
    ]})");
  }
  // Makes a fresh view each time, so nothing carries over between cases. A failed call is recorded
  // by the EXPECT and the view is still returned, which is why callers check the number of spots
  // before indexing.
  MinimapView view() {
    MinimapView v;
    EXPECT_TRUE(minimap_view(f.world(), f.get<MinimapController>("Map"), v));
    return v;
  }
};

// Spots are measured in radii with y growing downwards, so "ahead" is negative y. A marker 10 m
// away on a 20 m radius lands at 0.5. For the heading of 45 degrees the marker at (10, 10) is
// 14.14 m away, and 14.14 / 20 gives 0.7071 straight up.
TEST_F(MinimapViewTest, TheMapTurnsSoThatThePlayerFacesUp) {
  struct Case {
    float heading;  // the player's turn about the vertical, degrees
    float dx, dz;   // the marker from the player, metres
    float sx, sy;   // where it shows: radii right and down
    const char* what;
  };
  const Case cases[] = {
      {0, 0, 10, 0, -0.5f, "facing north, a point to the north is ahead: up"},
      {0, 10, 0, 0.5f, 0, "facing north, east is to the right"},
      {90, 10, 0, 0, -0.5f, "facing east, a point to the east is ahead: up"},
      {90, 0, 10, -0.5f, 0, "facing east, north is on the left"},
      {180, 0, 10, 0, 0.5f, "facing south, north is behind: down"},
      {-90, 0, 10, 0.5f, 0, "facing west, north is on the right"},
      {45, 10, 10, 0, -0.7071f, "facing north-east, a point north-east is straight ahead"},
  };
  for (const Case& c : cases) {
    f.at("Player").transform().set_euler({0, c.heading, 0});
    f.at("Point").transform().set_position({100 + c.dx, 0, 50 + c.dz});
    MinimapView v = view();
    ASSERT_EQ(v.spots.size(), 1u) << c.what;
    EXPECT_NEAR(v.spots[0].x, c.sx, 1e-3) << c.what;
    EXPECT_NEAR(v.spots[0].y, c.sy, 1e-3) << c.what;
    EXPECT_FALSE(v.spots[0].on_rim) << c.what;
  }
}

TEST_F(MinimapViewTest, AMarkerBeyondTheEdgeSitsOnTheRimInItsDirection) {
  // The offset (300, 400) is 500 m long, far past the 20 m radius. Its direction is (0.6, 0.8),
  // which on the rim becomes x 0.6 and y -0.8, as the player has not been turned.
  f.at("Point").transform().set_position({100 + 300, 0, 50 + 400});
  MinimapView v = view();
  ASSERT_EQ(v.spots.size(), 1u);
  EXPECT_TRUE(v.spots[0].on_rim);
  EXPECT_NEAR(v.spots[0].x, 0.6f, 1e-3);
  EXPECT_NEAR(v.spots[0].y, -0.8f, 1e-3);
}

TEST_F(MinimapViewTest, OnlyMarkersWhoseFlagIsOnAndWhoseObjectIsActiveShow) {
  // One view from frame to frame, as the window keeps it.
  MinimapView v;
  const MinimapController& map = f.get<MinimapController>("Map");
  // Reuses the one view for each count, so a spot left over from an earlier call would be counted
  // and fail the test.
  auto shown = [&] {
    EXPECT_TRUE(minimap_view(f.world(), map, v));
    return v.spots.size();
  };
  f.get<MinimapMarker>("Point").set_marker_active(false);
  EXPECT_EQ(shown(), 0u) << "a marker switched off";
  f.get<MinimapMarker>("Point").set_marker_active(true);
  f.at("Point").set_active(false);
  EXPECT_EQ(shown(), 0u) << "a marker on an object switched off";
  f.at("Point").set_active(true);
  EXPECT_EQ(shown(), 1u) << "and switched on again";
  // A second load adds to the running world: the count of 2 needs the first marker to be there
  // still.
  f.load(R"({"objects": [{"name": "Later", "components": [{"class": "MinimapMarker"}]}]})");
  EXPECT_EQ(shown(), 2u) << "a marker made during play";
  f.world().destroy(f.at("Point"));
  // The count is taken after a frame has run, so the test does not settle whether a destroyed
  // marker disappears before that.
  f.step();
  EXPECT_EQ(shown(), 1u) << "a marker destroyed";
  f.get<MinimapController>("Map").set_player(nullptr);
  MinimapView none;
  EXPECT_FALSE(minimap_view(f.world(), f.get<MinimapController>("Map"), none)) << "no player: no map";
}

}  // namespace
}  // namespace furrow
