/*
 * Checks that the require functions return what exists and throw MissingReference for what
 * doesn't, with a message that names the object or field and the missing part. A scene with Field
 * and its child Patch serves the child, parent and component lookups, and a plain vector the entry
 * lookup.
 */
#include <gtest/gtest.h>

#include <vector>

#include "SceneFixture.h"
#include "platform/core/Ref.h"
#include "platform/render/Renderers.h"

using furrow::testing::SceneFixture;

namespace furrow {
namespace {

TEST(Require, AMissingChildParentComponentOrEntryThrowsAMissingReferenceNamingIt) {
  SceneFixture f;
  f.load(R"({"objects": [{"name": "Field", "components": [{"class": "Camera"}], "children": [{"name": "Patch"}]}]})");
  SceneObject& field = f.at("Field");
  EXPECT_EQ(&field.require_child(0), &f.at("Field/Patch"));
  EXPECT_EQ(&f.at("Field/Patch").require_parent(), &field);
  EXPECT_EQ(&field.require_component<Camera>(), field.get_component<Camera>());

  // A call that doesn't throw gives a text that matches none of the expected messages, so it fails
  // in the comparison.
  auto message = [](auto&& call) -> std::string {
    try {
      call();
    } catch (const MissingReference& e) {
      return e.what();
    }
    return "nothing thrown";
  };
  EXPECT_EQ(message([&] { field.require_child(1); }), "'Field' has no child 1");
  EXPECT_EQ(message([&] { field.require_child(-1); }), "'Field' has no child -1");
  EXPECT_EQ(message([&] { field.require_parent(); }), "'Field' has no parent");
  EXPECT_EQ(message([&] { f.at("Field/Patch").require_component<MeshRenderer>(); }),
            "'Field/Patch' has no MeshRenderer");
  // With two entries, 1 is the last valid index and 2 the first past the end.
  std::vector<int> times{30, 40};
  EXPECT_EQ(require_entry(times, 1, "MissionTime"), 40);
  EXPECT_EQ(message([&] { require_entry(times, 2, "MissionTime"); }), "field 'MissionTime' has no entry 2");
  EXPECT_EQ(message([&] { require_entry(times, -1, "MissionTime"); }), "field 'MissionTime' has no entry -1");
}

}  // namespace
}  // namespace furrow
