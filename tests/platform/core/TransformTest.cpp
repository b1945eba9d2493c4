/*
 * Checks how objects hang together in a world: poses under a parent, refused parent loops and
 * lookup by name, tag or path. The scene tests build their objects in a SceneFixture of their own,
 * so no state passes between them, and read results back from the world or the fixture's log. The
 * last test uses an App by itself, with a recording opener in place of the system's.
 */
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "platform/core/App.h"

using furrow::testing::SceneFixture;

namespace furrow {
namespace {

// Rotating a child's offset leaves rounding errors, so positions are compared per component to
// within 1e-4.
void expect_near(Vec3 a, Vec3 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

TEST(Transform, ReparentingKeepsTheWorldPose) {
  SceneFixture f;
  SceneObject& tractor = f.world().create_object("Tractor");
  tractor.transform().set_position({10, 0, 5});
  tractor.transform().set_euler({0, 90, 0});
  SceneObject& plough = f.world().create_object("Plogh");
  plough.transform().set_position({10, 0, 2});
  plough.transform().set_euler({0, 45, 0});
  // The pose set before this call is in world space, so parenting has to work out a new local pose
  // that leaves the plough where it stood.
  plough.transform().set_parent(&tractor);
  expect_near(plough.transform().position(), {10, 0, 2}, "world position kept");
  EXPECT_LT(angle_between(plough.transform().rotation(), Quat::euler(0, 45, 0)), 0.01f);
  // Facing +x, a point 3 m behind the tractor is 3 m towards -x.
  plough.transform().set_local_position({0, 0, -3});
  expect_near(plough.transform().position(), {7, 0, 5}, "local offset rotates with the parent");
  // Moving the tractor leaves its 90 degree turn alone: the plough's offset of (-3, 0, 0) now
  // counts from the origin.
  tractor.transform().set_position({0, 0, 0});
  expect_near(plough.transform().position(), {-3, 0, 0}, "a child follows its parent");
  EXPECT_EQ(tractor.child(0), &plough);
  // Asking past the last child gives null.
  EXPECT_EQ(tractor.child(1), nullptr);
}

TEST(Transform, EulerAnglesRoundTripInDegrees) {
  const Vec3 cases[] = {{0, 180, 0}, {30, 45, 10}, {0, 0, 90}, {350, 10, 0}};
  for (Vec3 e : cases) {
    // One rotation has several sets of angles (350 is also -10), so the rotations are compared,
    // not the numbers that come back.
    Vec3 back = Quat::euler(e).to_euler();
    EXPECT_LT(angle_between(Quat::euler(back), Quat::euler(e)), 0.01f) << e.x << " " << e.y << " " << e.z;
  }
}

TEST(Transform, AnObjectCannotBecomeAChildOfItsOwnDescendant) {
  SceneFixture f;
  SceneObject& a = f.world().create_object("A");
  SceneObject& b = f.world().create_object("B", &a);
  // B already hangs below A, so this would close a loop. The call leaves A without a parent and
  // logs the refusal.
  a.transform().set_parent(&b);
  EXPECT_EQ(a.parent(), nullptr);
  EXPECT_TRUE(f.log().contains("SCENE: Can't make 'A' a child of 'A/B', which lies below it"));
}

TEST(Transform, FindByNameTagAndPathSeeOnlyWhatTheyShould) {
  SceneFixture f;
  f.load(R"({"objects": [{"name": "Farm", "children": [
      {"name": "Barn", "tag": "Mission", "active": false}, {"name": "Silo", "tag": "Mission"}]}]})");
  EXPECT_EQ(f.world().find("Barn"), nullptr) << "finding by name sees active objects only";
  // Barn has the tag too and comes first, but it is inactive, so the search goes on to Silo.
  EXPECT_EQ(f.world().find_with_tag("Mission"), &f.at("Farm/Silo"));
  EXPECT_NE(f.world().find_path("Farm/Barn"), nullptr) << "paths reach inactive objects";
  EXPECT_EQ(f.world().find_path("Farm/Shed"), nullptr);
}

TEST(App, OnlyWebAndStoreAddressesAreOpened) {
  for (const char* ok : {"http://example.test/p.html", "https://x.test", "market://details?id=com.a",
                         "amzn://apps/android?p=com.a", "itms-apps://itunes.apple.com/app/id1"})
    EXPECT_TRUE(is_openable_url(ok)) << ok;
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "http://a b", "ftp://x", "http://", "",
                          "https://x.test/\n--flag", "sh -c 'x'"})
    EXPECT_FALSE(is_openable_url(bad)) << bad;
  App app;
  std::vector<std::string> opened;
  app.set_url_opener([&](const std::string& u) { opened.push_back(u); });
  // A refused address returns false and does not reach the opener, which is why the list below
  // holds one entry.
  EXPECT_FALSE(app.open_url("file:///etc/passwd"));
  EXPECT_TRUE(app.open_url("https://x.test"));
  EXPECT_EQ(opened, std::vector<std::string>{"https://x.test"});
}

}  // namespace
}  // namespace furrow
