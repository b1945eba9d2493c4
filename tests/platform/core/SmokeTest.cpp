/*
 * Loads a parent and child from scene text and finds the child active by its path.
 */
#include <gtest/gtest.h>

#include "SceneFixture.h"

TEST(Smoke, ASceneLoads) {
  furrow::testing::SceneFixture f;
  f.load(R"({"objects": [{"name": "A", "children": [{"name": "B"}]}]})");
  EXPECT_TRUE(f.active("A/B"));
}
