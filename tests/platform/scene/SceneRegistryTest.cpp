/*
 * Exercises scene loading, switching, template copying and content name checks against small JSON
 * files written to a temporary folder. Each test of the fixture gets its own folder, content
 * library, registry and world; the registry reads build.json for the scene order and is then
 * attached to the world, so loads by name or index resolve through it. Loads asked for directly
 * happen at once, while requested and background ones take effect when the fixture steps a frame.
 * Keeper's static reference outlives a single test, so it is cleared before and after each one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "SceneFixture.h"
#include "platform/core/Reflect.h"
#include "platform/scene/SceneRegistry.h"

using furrow::testing::SceneFixture;

namespace furrow {
namespace {

namespace fs = std::filesystem;

// A single instance kept across loads; a second copy removes itself on creation.
class Keeper : public Behaviour {
  FURROW_BEHAVIOUR(Keeper)
 public:
  static inline Ref<Keeper> instance;
  int count = 0;

 protected:
  void on_create() override {
    if (!instance) {
      // The first copy created claims the slot and is moved out of the scene's lifetime, so a
      // later scene load does not remove its object.
      instance = Ref<Keeper>(this);
      world().keep_across_loads(object());
    } else if (instance.get() != this) {
      world().destroy(object());
    }
  }
};
void Keeper::reflect(Reflector<Keeper>& r) { r.field("count", &Keeper::count); }
FURROW_IMPLEMENT(Keeper)

[[maybe_unused]] const bool registered = [] {
  // Runs during static initialisation, before any test, so the scene files can name the class
  // "Keeper".
  types().add(Keeper::static_type());
  return true;
}();

struct Scenes : ::testing::Test {
  // Process id and test name together keep tests running in parallel from sharing or deleting each
  // other's files.
  fs::path dir = fs::temp_directory_path() / ("furrow-scenes-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  SceneFixture f;
  // Members are destroyed in reverse order: the registry goes first, then the library it was built
  // on, then the fixture with the world it is attached to.
  std::unique_ptr<ContentLibrary> lib;
  std::unique_ptr<SceneRegistry> reg;

  void SetUp() override {
    fs::create_directories(dir / "scenes");
    // Position in this list is the build index: gate is 0, menu is 1 and broken is 2. A scene may
    // carry several names.
    write("build.json", R"({"scenes": [
      {"file": "scenes/gate.json", "names": ["Gate"]},
      {"file": "scenes/menu.json", "names": ["MainMenu", "mainmenu"]},
      {"file": "scenes/broken.json", "names": ["broken"]}]})");
    write("scenes/gate.json",
          R"({"objects": [{"name": "Gate"}, {"name": "Manager", "components": [{"class": "Keeper"}]}]})");
    write("scenes/menu.json",
          R"({"objects": [{"name": "Menu"}, {"name": "Manager", "components": [{"class": "Keeper"}]}]})");
    // Valid JSON whose class is not registered, so the failure comes from building the scene and
    // not from parsing it.
    write("scenes/broken.json", R"({"objects": [{"name": "Menu", "components": [{"class": "Nope"}]}]})");
    lib = std::make_unique<ContentLibrary>(dir);
    reg = std::make_unique<SceneRegistry>(*lib);
    ASSERT_TRUE(reg->read_build_order());
    reg->attach(f.world());
    Keeper::instance = {};
  }
  void TearDown() override {
    // Must happen here, because the fixture's world is destroyed only after TearDown returns.
    Keeper::instance = {};
    fs::remove_all(dir);
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next read. It creates no folders; they must exist already.
  void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
};

TEST_F(Scenes, BothMainMenuNamesReachTheSameScene) {
  EXPECT_EQ(reg->index_of("MainMenu"), 1);
  EXPECT_EQ(reg->index_of("mainmenu"), 1);
  // Names match by exact case: this spelling is in neither entry, so the result is -1.
  EXPECT_EQ(reg->index_of("Mainmenu"), -1);
}

TEST_F(Scenes, AKeptSingleInstanceSurvivesAndItsSecondCopyRemovesItself) {
  ASSERT_TRUE(f.world().load_scene({"", 0}));
  Keeper* first = Keeper::instance.get();
  // A mark that differs from the default 0, so a fresh copy from the menu scene could not pass for
  // the first one.
  first->count = 7;
  f.world().request_scene({"mainmenu"});
  f.step();
  EXPECT_EQ(f.world().current_scene_index(), 1);
  EXPECT_FALSE(f.world().find_path("Gate")) << "objects of the old scene are gone";
  EXPECT_TRUE(f.world().find_path("Menu"));
  f.step();
  EXPECT_EQ(f.world().find_components<Keeper>().size(), 1u);
  EXPECT_EQ(Keeper::instance.get(), first);
  EXPECT_EQ(Keeper::instance->count, 7);
}

TEST_F(Scenes, ASceneThatFailsToLoadLeavesTheCurrentOneRunning) {
  ASSERT_TRUE(f.world().load_scene({"MainMenu"}));
  f.world().request_scene({"broken"});
  f.step();
  EXPECT_TRUE(f.world().find_path("Menu"));
  EXPECT_EQ(f.world().current_scene_index(), 1);
  EXPECT_TRUE(f.log().contains("SCENE: [scenes/broken.json] /Menu Nope: unknown class 'Nope'"));
}

TEST_F(Scenes, UnknownNamesAndIndicesAreReported) {
  EXPECT_FALSE(f.world().load_scene({"Farmyard"}));
  EXPECT_TRUE(f.log().contains("SCENE: no scene named 'Farmyard' in the build order"));
  // An empty name selects by index; the build order ends at 2.
  EXPECT_FALSE(f.world().load_scene({"", 9}));
  EXPECT_TRUE(f.log().contains("SCENE: no scene at build index 9"));
}

TEST_F(Scenes, ABackgroundLoadSwitchesByItselfOnceParsed) {
  ASSERT_TRUE(f.world().load_scene({"", 0}));
  reg->load_in_background(f.world(), "MainMenu");
  // Frames here take no time; give the worker a few real milliseconds.
  for (int i = 0; i < 2000 && f.world().current_scene_index() != 1; ++i) {
    f.step();
    // With at most 2000 rounds of 1 ms or more, a load that never arrives ends in a failed
    // expectation after some seconds instead of a hang.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(f.world().current_scene_index(), 1);
  EXPECT_TRUE(f.world().find_path("Menu"));
}

TEST_F(Scenes, ABackgroundLoadThatWasWaitedForSwitchesOnTheNextFrame) {
  ASSERT_TRUE(f.world().load_scene({"", 0}));
  reg->load_in_background(f.world(), "MainMenu");
  reg->finish_background_load();
  EXPECT_TRUE(reg->background_load_pending()) << "the frame delivers it, not the wait";
  EXPECT_EQ(f.world().current_scene_index(), 0);
  f.step();
  EXPECT_EQ(f.world().current_scene_index(), 1);
  EXPECT_FALSE(reg->background_load_pending());
  reg->finish_background_load();  // nothing pending: returns at once
}

TEST_F(Scenes, TemplatesAreCopiedAtAPoseAndUseOtherTemplates) {
  fs::create_directories(dir / "templates");
  // The target path is written from the template's own root. Inside the cart that root is renamed
  // Load, so Crate/Lid is reported as Cart/Load/Lid.
  write("templates/crate.json", R"({"objects": [{"name": "Crate", "children": [{"name": "Lid"}],
      "components": [{"class": "Button", "on_click": [{"target": "Crate/Lid", "operation": "x"}]}]}]})");
  write("templates/cart.json",
        R"({"objects": [{"name": "Cart", "children": [{"use": "templates/crate.json", "name": "Load"}]}]})");
  auto doc = lib->document("templates/cart.json");
  ASSERT_TRUE(doc);
  // The crate's button names an operation nobody has: the copy is refused and nothing stays.
  SceneObject* broken =
      instantiate(f.world(), TemplateRef{"templates/cart.json", doc}, {1, 0, 0}, Quat::identity(), nullptr, lib.get());
  EXPECT_EQ(broken, nullptr);
  EXPECT_TRUE(f.log().contains_text("on_click[0]: 'Cart/Load/Lid' has no operation 'x'"));
  write("templates/crate2.json", R"({"objects": [{"name": "Crate", "children": [{"name": "Lid"}]}]})");
  auto ok = lib->document("templates/crate2.json");
  SceneObject* parent = &f.world().create_object("Yard");
  parent->transform().set_position({10, 0, 0});
  // The pose is in world space even with a parent: x 12 under a parent at x 10 gives a local x of
  // 2.
  SceneObject* copy = instantiate(f.world(), TemplateRef{"templates/crate2.json", ok}, {12, 1, 0},
                                  Quat::euler(0, 90, 0), parent, lib.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->parent(), parent);
  EXPECT_NEAR(copy->transform().position().x, 12.0f, 1e-4f);
  EXPECT_NEAR(copy->transform().local_position().x, 2.0f, 1e-4f);
  EXPECT_TRUE(copy->find_child("Lid"));
}

TEST_F(Scenes, ASceneLinkButtonSwitchesToItsSceneByNameAndOnlyWithinTheBuildOrder) {
  // The file really exists, so the refusal below can only come from its absence in the build
  // order.
  write("scenes/elsewhere.json", R"({"objects": [{"name": "Elsewhere"}]})");
  ASSERT_TRUE(f.world().load_scene({"", 0}));
  // The target "." is the button's own object, which is where the SceneLink with the "load"
  // operation sits.
  f.load(R"({"objects": [
    {"name": "ToMenu", "components": [{"class": "SceneLink", "scene": "mainmenu"},
                                      {"class": "Button", "on_click": [{"target": ".", "operation": "load"}]}]},
    {"name": "ToFile", "components": [{"class": "SceneLink", "scene": "scenes/elsewhere.json"},
                                      {"class": "Button", "on_click": [{"target": ".", "operation": "load"}]}]}]})");
  // A file name is not a scene of the build order: nothing happens.
  ASSERT_TRUE(f.press("ToFile"));
  f.step();
  EXPECT_EQ(f.world().current_scene_index(), 0);
  EXPECT_FALSE(f.world().find_path("Elsewhere"));
  EXPECT_TRUE(f.log().contains("SCENE: SceneLink 'ToFile': no scene named 'scenes/elsewhere.json' in the build order"));

  ASSERT_TRUE(f.press("ToMenu"));
  EXPECT_EQ(f.world().current_scene_index(), 0) << "the switch waits for the end of the frame";
  f.step();
  EXPECT_EQ(f.world().current_scene_index(), 1);
  // Requested as "mainmenu", yet the scene reports the first name of its entry.
  EXPECT_EQ(f.world().current_scene_name(), "MainMenu");
  EXPECT_TRUE(f.world().find_path("Menu"));
}

TEST_F(Scenes, ASceneLinkWithoutASceneIsAnErrorOfTheSceneFile) {
  EXPECT_FALSE(f.try_load(R"({"objects": [{"name": "Link", "components": [{"class": "SceneLink"}]}]})"));
  EXPECT_TRUE(f.log().contains_text("scene: needs the name of a scene of the build order"));
}

TEST(ContentNames, OnlyPlainRelativeNamesAreRead) {
  // In turn: a parent step, an absolute path, a parent step further in, an empty segment, a space,
  // an empty name and a leading "." segment.
  for (const char* bad : {"../secret.json", "/etc/passwd", "a/../../b.json", "a//b.json", "a b.json", "", "./x.json"})
    EXPECT_FALSE(is_safe_content_name(bad)) << bad;
  // Digits, underscores, hyphens and several dots within a segment are accepted.
  for (const char* good : {"build.json", "templates/bus_1.json", "scenes/main-menu.scene.json"})
    EXPECT_TRUE(is_safe_content_name(good)) << good;
}

}  // namespace
}  // namespace furrow
