// The mask of a worked field, painted without a window: where the implement passed and nowhere else.
#include <gtest/gtest.h>

#include <vector>

#include "SceneFixture.h"
#include "platform/render/FieldWork.h"

using furrow::testing::SceneFixture;

namespace furrow {
namespace {

// One case of the mask test. The worker is put at each step in turn and the field is painted after
// each one. Then the points in worked must be marked and those in untouched must not be.
struct Path {
  const char* what;
  const char* field;                    // the field object's placement: "position", "rotation"
  std::vector<Vec3> steps;              // where the worker is at each paint, in the field's own axes
  std::vector<Vec3> worked, untouched;  // points in the field's own axes
};

// A 20 m square field at 1 m cells, worked 2 m wide.
const char* kField = R"({"objects": [
  {"name": "Field", %s, "components": [
    {"class": "MeshRenderer", "size": [20, 0.04, 20]},
    {"class": "FieldWork", "worker": "Field/Plough", "width": 2, "resolution": 20}],
   "children": [{"name": "Plough"}]}
]})";

std::vector<Vec3> line(Vec3 from, Vec3 to, float step) {
  std::vector<Vec3> out;
  // The number of steps, kept as a float so that i / n runs from 0 to 1. The 16 m leg at 0.5 m
  // gives n = 32 and so 33 points, both ends included. The ends must differ, as n is a divisor.
  float n = distance(from, to) / step;
  for (int i = 0; i <= static_cast<int>(n); ++i) out.push_back(from + (to - from) * (static_cast<float>(i) / n));
  return out;
}

// Asks the mask about a point of the world. The matrix takes the point into the mask's own
// coordinates, where x and z are the two directions across the field, so height plays no part.
bool worked(const FieldWork& w, Vec3 world) {
  Vec3 uv = w.mask_from_world().transform_point(world);
  return w.worked_at(uv.x, uv.z);
}

TEST(FieldWorkMask, IsMarkedAlongTheWorkersWayAndNowhereElse) {
  std::vector<Vec3> turn = line({-8, 0, -5}, {8, 0, -5}, 0.5f);
  for (Vec3 p : line({8, 0, -5}, {8, 0, 5}, 0.5f)) turn.push_back(p);
  const Path paths[] = {
      {"a headland turn on a field at the origin",
       R"("position": [0, 0, 0])",
       turn,
       {{-7, 0, -5}, {0, 0, -5.8f}, {7.5f, 0, -4.2f}, {8, 0, 0}, {8.8f, 0, 4.5f}},
       {{0, 0, 0}, {-7, 0, 5}, {-9.5f, 0, -5}, {6, 0, 0}, {0, 0, -7.5f}}},
      {"the same on a field moved and turned",
       R"("position": [120, 0.1, -40], "rotation": [0, 30, 0])",
       turn,
       {{-7, 0, -5}, {0, 0, -5.8f}, {8, 0, 0}},
       {{0, 0, 0}, {-7, 0, 5}, {6, 0, 0}}},
      {"a fast worker, 3 m between paints: no gaps",
       R"("position": [0, 0, 0])",
       line({-9, 0, 3}, {9, 0, 3}, 3.0f),
       {{-7.5f, 0, 3}, {-4.5f, 0, 3}, {-1.5f, 0, 3.6f}, {1.5f, 0, 2.4f}, {4.5f, 0, 3}, {7.5f, 0, 3}},
       {{0, 0, 0}, {0, 0, 6}}},
      {"put on its spot by a script: only where it landed",
       R"("position": [0, 0, 0])",
       {{-8, 0, 0}, {8, 0, 0}},  // 16 m in one frame
       {{-8, 0, 0}, {8, 0, 0}},
       {{-4, 0, 0}, {0, 0, 0}, {4, 0, 0}}},
  };
  for (const Path& p : paths) {
    SCOPED_TRACE(p.what);
    // A fresh scene for each case, so no marks carry over from the one before.
    SceneFixture f;
    char scene[1024];
    std::snprintf(scene, sizeof scene, kField, p.field);
    f.load(scene);
    SceneObject& field = f.at("Field");
    FieldWork& work = f.get<FieldWork>("Field");
    SceneObject& plough = f.at("Field/Plough");
    // The plough is a child of the field, so its local position is in the field's axes. Painting
    // after every move makes the distance between steps the distance between paints.
    for (Vec3 s : p.steps) {
      plough.transform().set_local_position(s);
      work.paint();
    }
    // The 2 m width reaches 1 m to each side of the way. On the leg along z = -5 the point at z =
    // -5.8 is 0.8 m off and worked, while z = -7.5 is 2.5 m off and untouched.
    for (Vec3 at : p.worked)
      EXPECT_TRUE(worked(work, field.transform().to_world(at))) << at.x << ", " << at.z << " is worked";
    for (Vec3 at : p.untouched)
      EXPECT_FALSE(worked(work, field.transform().to_world(at))) << at.x << ", " << at.z << " is as it was";
  }
}

TEST(FieldWorkMask, IsMadeOnlyByTheFirstPaintAndNotPaintedByAnInactiveWorker) {
  SceneFixture f;
  char scene[1024];
  std::snprintf(scene, sizeof scene, kField, R"("position": [0, 0, 0])");
  f.load(scene);
  f.step(10);
  FieldWork& work = f.get<FieldWork>("Field");
  EXPECT_TRUE(work.mask().empty()) << "frames without a renderer keep no mask";
  f.at("Field/Plough").set_active(false);
  // With its worker inactive, paint reports no change and the worked fraction stays at zero.
  EXPECT_FALSE(work.paint());
  EXPECT_EQ(work.worked_fraction(), 0.0f);
  f.at("Field/Plough").set_active(true);
  EXPECT_TRUE(work.paint());
  EXPECT_EQ(work.mask().size(), 20u * 20u);
  EXPECT_TRUE(worked(work, {0, 0, 0}));
  EXPECT_GT(work.worked_fraction(), 0.0f);
  // The bound allows 20 of the 400 cells. A spot 2 m across covers about 3 square metres of 400,
  // which is under 1 %.
  EXPECT_LT(work.worked_fraction(), 0.05f);  // a 2 m spot of a 20 m square
  EXPECT_FALSE(work.paint()) << "standing still changes nothing more";
}

}  // namespace
}  // namespace furrow
