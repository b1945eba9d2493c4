// The shipped levels' worked fields and effects: each field's work names an implement of
// its own level and a look the content has, each effect a level script switches is a
// particle emitter, and a headless game keeps no field masks.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "Autopilot.h"
#include "LevelGame.h"
#include "Script.h"
#include "TestBehaviours.h"
#include "gameplay/tractorCon.h"
#include "platform/anim/Animator.h"
#include "platform/render/FieldWork.h"
#include "platform/render/Particles.h"
#include "platform/render/Renderers.h"

namespace furrow {
namespace {

namespace fs = std::filesystem;

// Both paths leave out the leading Levels/, which the tests put back before they look an object up
// or compare paths. The same rows serve as the expected table of LevelEffects and as the
// parameters of WorkedFieldInPlay.
struct WorkedField {
  int level;
  const char* field;    // below Levels/
  const char* worker;   // the implement's part that works it
  const char* texture;  // what the worked part looks like
};

// The list is exhaustive: a level without a row, such as 3, must hold no FieldWork at all. Keep to
// one row per level, because WorkedFieldInPlay names its cases by level alone and gtest refuses
// duplicate names.
const WorkedField kWorkedFields[] = {
    {2, "L2/Area/OrchardBed", "L2/Water/Spout", "textures/soil.png"},  // the tank: wet soil
    {4, "L4/Area/Field", "L4/pflug", "textures/soil.png"},             // the cultivator: turned soil
    {5, "L5/Field", "L5/Farmer/SeedSpray", "textures/crop_rows.png"},  // sowing by hand
    {6, "L6/Field", "L6/Combine/Cutter", "textures/stubble.png"},      // the combine: stubble
    {8, "L8/Field", "L8/Seeder/Drill", "textures/crop_rows.png"},      // the seeder: sown rows
    {10, "L10/Farm/Field", "L10/Seeder/Drill", "textures/crop_rows.png"},
};

std::string level_root(int level) { return "Levels/L" + std::to_string(level); }

class LevelEffects : public ::testing::TestWithParam<int> {
 protected:
  // A failed ASSERT here makes gtest skip the test body, so the tests use game and root without
  // checking them again.
  void SetUp() override {
    game = std::make_unique<testing::LevelGame>(GetParam(), GetParam());
    ASSERT_TRUE(game->host->load("gameplay"));
    root = game->at(level_root(GetParam()));
    ASSERT_NE(root, nullptr);
  }
  // Walks the whole world but keeps only components below this level's root, as the gameplay scene
  // holds other levels too. The raw pointers are good only while game keeps the scene loaded.
  template <class T>
  std::vector<T*> in_level() {
    std::vector<T*> out;
    game->world().for_each_object([&](SceneObject& o) {
      if (o.transform().is_descendant_of(*root))
        for (T* c : o.get_components<T>()) out.push_back(c);
    });
    return out;
  }
  std::unique_ptr<testing::LevelGame> game;
  SceneObject* root = nullptr;
};

TEST_P(LevelEffects, EachWorkedFieldIsPaintedByItsImplementAndHeadlessKeepsNoMask) {
  // Pairs of field path and worker path. As sets they compare without regard to the order in which
  // the world is walked.
  std::set<std::pair<std::string, std::string>> expected, found;
  for (const WorkedField& w : kWorkedFields)
    if (w.level == GetParam()) expected.emplace("Levels/" + std::string(w.field), "Levels/" + std::string(w.worker));
  for (FieldWork* w : in_level<FieldWork>()) {
    SceneObject* worker = w->worker.get();
    ASSERT_NE(worker, nullptr) << w->object().path() << " names no worker";
    found.emplace(w->object().path(), worker->path());
    EXPECT_TRUE(worker->transform().is_descendant_of(*root)) << worker->path() << " is not of this level";
    const MeshRenderer* r = w->object().get_component<MeshRenderer>();
    ASSERT_NE(r, nullptr) << w->object().path() << " has no shape to work";
    EXPECT_LT(r->size.y, 0.1f) << "a field lies flat";
    // A field that has no row slips through this loop unchecked; the comparison of found with
    // expected is what fails it.
    for (const WorkedField& e : kWorkedFields)
      if ("Levels/" + std::string(e.field) == w->object().path()) {
        EXPECT_EQ(w->worked_texture, e.texture);
      }
    EXPECT_TRUE(fs::exists(fs::path(FURROW_CONTENT_SOURCE_DIR) / w->worked_texture)) << w->worked_texture;
  }
  EXPECT_EQ(found, expected);
  // The frames run without a FieldPainter, so a mask that is filled after them was made by the
  // headless game itself.
  game->host->step();
  game->host->step();
  for (FieldWork* w : in_level<FieldWork>()) EXPECT_TRUE(w->mask().empty()) << w->object().path();
}

TEST_P(LevelEffects, WhatTheScriptsSwitchAsGrainOrDustIsAParticleEmitter) {
  // The ASSERT inside returns from this lambda only, so after a null effect the loop goes on to
  // the next tractor.
  auto is_emitter = [](SceneObject* o, const std::string& what) {
    ASSERT_NE(o, nullptr) << what;
    EXPECT_EQ(o->get_component<MeshRenderer>(), nullptr) << what << " is still a shape";
    // The effect itself, or the emitters it holds (the orchard's sprinklers).
    EXPECT_TRUE(o->get_component<ParticleEmitter>() || o->get_component_in_children<ParticleEmitter>(true)) << what;
  };
  for (tractorCon* t : in_level<tractorCon>()) {
    // An unset ParticlesGrains is allowed and skipped, while effect2 at levels 0 and 2 must be
    // set, since is_emitter fails on null.
    if (t->ParticlesGrains) is_emitter(t->ParticlesGrains.get(), t->object().path() + " ParticlesGrains");
    // The level 0 and level 2 scenes' second effect is grain dust and sprinklers; elsewhere a beacon.
    if (GetParam() == 0 || GetParam() == 2) is_emitter(t->effect2.get(), t->object().path() + " effect2");
  }
  for (ParticleEmitter* e : in_level<ParticleEmitter>()) {
    // An emitter need not be tied to an animation, but one that names an object here needs an
    // Animator on that very object.
    if (e->while_playing) {
      EXPECT_NE(e->while_playing->get_component<Animator>(), nullptr) << e->object().path();
    }
    EXPECT_GT(e->max_particles, 0) << e->object().path();
    // Either a steady rate or a burst is enough, so an emitter with rate 0 and burst 20 passes.
    EXPECT_TRUE(e->rate > 0 || e->burst > 0) << e->object().path() << " throws nothing";
  }
}

// The end of Range is exclusive: 0 to 14.
INSTANTIATE_TEST_SUITE_P(Content, LevelEffects, ::testing::Range(0, 15),
                         [](const auto& p) { return "Level" + std::to_string(p.param); });

// Paints every field each frame, as the windowed renderer does.
class FieldPainter : public Behaviour {
  FURROW_TEST_BEHAVIOUR(FieldPainter)

 public:
  // A headless game leaves the masks empty, so the walkthrough test adds this painter to have
  // worked ground to measure.
  void on_update() override {
    for (FieldWork* w : world().find_components<FieldWork>()) w->paint();
  }
};

class WorkedFieldInPlay : public ::testing::TestWithParam<WorkedField> {};

TEST_P(WorkedFieldInPlay, ItsWalkthroughWorksPartOfTheFieldAndLeavesTheRest) {
  const WorkedField& w = GetParam();
  std::string err;
  auto script = testing::level_walkthrough(w.level, err);
  ASSERT_TRUE(script) << err;
  testing::LevelGame game(w.level, w.level);
  ASSERT_TRUE(game.host->load("gameplay"));
  game.world().create_object("Painter").add_component<FieldPainter>();
  SceneObject* field = game.at("Levels/" + std::string(w.field));
  ASSERT_NE(field, nullptr);
  // Fetched before the run and read after it, so the field must outlive the whole walkthrough.
  const FieldWork* work = field->get_component<FieldWork>();
  ASSERT_NE(work, nullptr) << "the field shows no work";
  PlayerAutopilot pilot;
  ScriptRunner runner(*game.host, &pilot);
  ScriptResult r = runner.run(*script);
  ASSERT_TRUE(r.ok) << "line " << r.line << ": " << r.expectation;
  // The two bounds catch opposite mistakes: 0.005 means the implement hardly touched the field,
  // 0.97 that nearly all of it was painted. A fraction of 0.4 passes both.
  EXPECT_GT(work->worked_fraction(), 0.01f) << "the implement passed over its field";
  EXPECT_LT(work->worked_fraction(), 0.95f) << "and not over all of it";
}

INSTANTIATE_TEST_SUITE_P(Content, WorkedFieldInPlay, ::testing::ValuesIn(kWorkedFields),
                         [](const auto& p) { return "Level" + std::to_string(p.param.level); });

// A plain TEST, so the fixture's SetUp does not run and each row loads a game of its own. Here the
// emitter must sit on the named object itself; one on a child does not count.
TEST(LevelEffects, ThePondAndTheDitchSplashTheCratesAndWheelsRaiseDustAndTheCombineChaff) {
  const std::pair<int, const char*> effects[] = {
      {2, "Levels/L2/Pond"},
      {3, "Levels/L3/Stack1/DustA"},
      {3, "Levels/L3/Stack3/DustA"},
      {6, "Levels/L6/Combine/Chaff"},
      {14, "Levels/L14/Farm/Ditch"},
      {11, "Levels/L11/Farm/Yard/Chaff"},
      {0, "Levels/L0/Tractor/GrainBin/GrainStream"},
      {0, "Levels/L0/Tractor/Dust"},
      {8, "Levels/L8/Tractor/Look/Dust"},
  };
  for (auto [level, path] : effects) {
    SCOPED_TRACE(path);
    testing::LevelGame game(level, level);
    ASSERT_TRUE(game.host->load("gameplay"));
    SceneObject* o = game.at(path);
    ASSERT_NE(o, nullptr);
    EXPECT_NE(o->get_component<ParticleEmitter>(), nullptr);
  }
}

}  // namespace
}  // namespace furrow
