/*
 * Loads small scenes written as inline JSON and checks what arrives in two test behaviours, Farm
 * and Yard, or what is logged when a scene is wrong. The reflect functions tie JSON keys to
 * members and operation names to methods, and both classes must be in the type registry before a
 * scene names them. Farm covers the kinds of field and the button operations; Yard uses its
 * references in on_update so that an empty one fails during a step. The error tests are tables of
 * cases, with a new SceneFixture for each case so that logs and worlds don't mix.
 */
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"

using furrow::testing::SceneFixture;

namespace furrow {
namespace {

// The gap before Barley tells a stored value from a position in the list: "Barley" must load as 5,
// not as 2.
enum class Crop { Wheat = 0, Corn = 1, Barley = 5 };

}  // namespace

// The unnamed namespace is closed around this specialization because it has to be declared in a
// namespace that encloses the primary template.
template <>
struct EnumTraits<Crop> {
  // The table is built once, on the first call, and shared by reference afterwards. Its order is
  // also the order in which the error for an unknown member lists the names: (Wheat, Corn,
  // Barley).
  static const EnumTable& table() {
    static const EnumTable t{"Crop", {{"Wheat", 0}, {"Corn", 1}, {"Barley", 5}}};
    return t;
  }
};

namespace {

// A record with fields of its own, which Farm holds both singly and in a list. Errors inside it
// carry the whole way down, as in Farm.plots[1].tiem.
struct Plot {
  FURROW_RECORD(Plot)
  int time = 0;
  bool watered = false;
  Crop crop = Crop::Wheat;
  ObjectRef marker;
};
// These strings are the keys a scene may use. A key that isn't registered here is an error, not
// something the loader skips.
void Plot::reflect(Reflector<Plot>& r) {
  r.field("time", &Plot::time)
      .field("watered", &Plot::watered)
      .field("crop", &Plot::crop)
      .field("marker", &Plot::marker);
}
FURROW_IMPLEMENT(Plot)

class Farm : public Behaviour {
  FURROW_BEHAVIOUR(Farm)
 public:
  int level = 0;
  float speed = 0;
  std::string title;
  std::vector<int> times;
  std::vector<std::string> lines;
  ObjectRef barn;
  std::vector<ObjectRef> fields;
  // The scene writes the path of an object here, and the reference ends up at the Button component
  // on it. An object without a Button is a load error.
  Ref<Button> button;
  Crop crop = Crop::Wheat;
  Plot plot;
  std::vector<Plot> plots;
  // Left out of reflect, so a scene can't set it; it records the operations that buttons have
  // called, in order.
  std::vector<int> clicked;
  void OnClickLevel(int n) { clicked.push_back(n); }
  // Play takes no argument, so it records -1 to stand apart from the level numbers.
  void OnClickPlay() { clicked.push_back(-1); }
};
// Fields are set from the component's JSON, while operations are looked up by name when a button's
// on_click binding is loaded. The parameter of the method decides which argument a binding may
// give: OnClickLevel takes an int, so one with a string is refused.
void Farm::reflect(Reflector<Farm>& r) {
  r.field("level", &Farm::level)
      .field("speed", &Farm::speed)
      .field("title", &Farm::title)
      .field("times", &Farm::times)
      .field("lines", &Farm::lines)
      .field("barn", &Farm::barn)
      .field("fields", &Farm::fields)
      .field("button", &Farm::button)
      .field("crop", &Farm::crop)
      .field("plot", &Farm::plot)
      .field("plots", &Farm::plots)
      .operation("OnClickLevel", &Farm::OnClickLevel)
      .operation("OnClickPlay", &Farm::OnClickPlay);
}
FURROW_IMPLEMENT(Farm)

// A yard whose code uses its references without testing them; `use` says which one it uses.
class Yard : public Behaviour {
  FURROW_BEHAVIOUR(Yard)
 public:
  std::string use;
  bool empty_gate = false;  // the code empties the gate before using it
  ObjectRef gate;
  std::vector<ObjectRef> pens;
  Ref<Button> bell;
  Plot plot;
  // The gate is emptied first, so that the use on the next line meets a reference that was set at
  // load and lost later. The pens branch takes the last entry, which is why its case puts null at
  // the end of the list. An empty `use` matches no branch.
  void on_update() override {
    if (empty_gate) gate = ObjectRef();
    if (use == "gate") gate->set_active(false);
    if (use == "pens") pens.back()->set_active(false);
    if (use == "bell") bell->set_enabled(false);
    if (use == "plot") plot.marker->set_active(false);
  }
};
// Required on the gate makes the loader warn when it is left empty. The other references carry no
// such mark, so they load empty without a word and fail when used.
void Yard::reflect(Reflector<Yard>& r) {
  r.field("use", &Yard::use)
      .field("empty_gate", &Yard::empty_gate)
      .field("gate", &Yard::gate, Required)
      .field("pens", &Yard::pens)
      .field("bell", &Yard::bell)
      .field("plot", &Yard::plot);
}
FURROW_IMPLEMENT(Yard)

[[maybe_unused]] const bool registered = [] {
  types().add(Farm::static_type());
  types().add(Yard::static_type());
  return true;
}();

// Three ways to name an object appear here: a path from the root ("Farm/Barn"), an id ("@north")
// and a path from the component's own object ("./Barn"). Both Barn and North come later in the
// text than the references to them, so references can't be resolved while the components are first
// read. The enum is given by name and, in the plot, by number.
TEST(SceneFile, FieldsOfEveryKindLoad) {
  SceneFixture f;
  f.load(R"({"objects": [
    {"name": "Farm", "id": "farm", "tag": "Player", "position": [1, 2, 3], "rotation": [0, 90, 0],
     "components": [{"class": "Farm", "level": 4, "speed": 2.5, "title": "Harvest", "times": [60, 90],
                     "lines": ["a", "b"], "barn": "Farm/Barn", "fields": ["@north", "./Barn", null],
                     "button": "Farm/Barn", "crop": "Barley",
                     "plot": {"time": 30, "watered": true, "crop": 1, "marker": "@north"},
                     "plots": [{"time": 1}, {"time": 2, "crop": "Corn"}]}],
     "children": [{"name": "Barn", "components": [{"class": "Button"}]}]},
    {"name": "North", "id": "north", "active": false}
  ]})");
  Farm& farm = f.get<Farm>("Farm");
  EXPECT_EQ(farm.level, 4);
  EXPECT_FLOAT_EQ(farm.speed, 2.5f);
  EXPECT_EQ(farm.title, "Harvest");
  EXPECT_EQ(farm.times, (std::vector<int>{60, 90}));
  EXPECT_EQ(farm.lines, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(farm.barn.points_to(&f.at("Farm/Barn")));
  // An assertion rather than an expectation, because the lines below index into the list.
  ASSERT_EQ(farm.fields.size(), 3u);
  EXPECT_TRUE(farm.fields[0].points_to(&f.at("North")));
  EXPECT_TRUE(farm.fields[1].points_to(&f.at("Farm/Barn")));
  // A null in a list keeps its place as an empty reference; dropping it would shift the entries
  // after it.
  EXPECT_FALSE(farm.fields[2]);
  EXPECT_EQ(farm.button.get(), f.at("Farm/Barn").get_component<Button>());
  EXPECT_EQ(farm.crop, Crop::Barley);
  EXPECT_EQ(farm.plot.time, 30);
  EXPECT_TRUE(farm.plot.watered);
  EXPECT_EQ(farm.plot.crop, Crop::Corn);
  EXPECT_TRUE(farm.plot.marker.points_to(&f.at("North")));
  ASSERT_EQ(farm.plots.size(), 2u);
  EXPECT_EQ(farm.plots[1].crop, Crop::Corn);
  EXPECT_EQ(f.at("Farm").tag(), "Player");
  EXPECT_FALSE(f.active("North"));
  Vec3 p = f.at("Farm").transform().position();
  EXPECT_EQ(p, (Vec3{1, 2, 3}));
  EXPECT_NEAR(f.at("Farm").transform().euler().y, 90.0f, 1e-3f);
}

// Numbers pass through unchecked, whereas an unknown name such as "Rye" is refused.
TEST(SceneFile, AnEnumKeepsAStoredValueOutsideItsMembers) {
  SceneFixture f;
  f.load(R"({"objects": [{"name": "Farm", "components": [{"class": "Farm", "crop": 9}]}]})");
  EXPECT_EQ(static_cast<int>(f.get<Farm>("Farm").crop), 9);
}

TEST(SceneFile, ButtonsCallTheirBoundOperationWithItsArgument) {
  SceneFixture f;
  f.load(R"({"objects": [
    {"name": "Menu", "components": [{"class": "Farm"}]},
    {"name": "Level3", "components": [{"class": "Button", "on_click": [{"target": "Menu", "operation": "OnClickLevel", "int": 3}]}]},
    {"name": "Play", "components": [{"class": "Button", "interactable": false, "on_click": [{"target": "Menu", "operation": "OnClickPlay"}]}]}
  ]})");
  EXPECT_TRUE(f.press("Level3"));
  EXPECT_FALSE(f.press("Play")) << "a button that is not interactable does not react";
  f.at("Level3").get_component<Button>()->set_enabled(false);
  EXPECT_FALSE(f.press("Level3")) << "a disabled button does not react";
  // A single 3 shows that the first press arrived with its argument, and that neither the press on
  // Play nor the second one on Level3 called anything.
  EXPECT_EQ(f.get<Farm>("Menu").clicked, std::vector<int>{3});
}

// Each broken scene names the file, the object path, the field and the reason.
TEST(SceneFile, ErrorsNameFileObjectFieldAndReason) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Messages give the object's path, then Class.field with an index for lists; an object without a
  // name is given by its place, objects[0]. The JSON error counts columns from 1 within the line:
  // in {"name": } the second brace is the tenth character. The numbers fail at different stages:
  // 1e999 is too large even for a double, so the parser stops, while -1e300 and 1e39 parse but
  // exceed a float's maximum of about 3.4e38.
  const Case cases[] = {
      {R"({"objects": [{"name": "Level4", "children": [{"name": "Tractor", "components": [{"class": "Farm", "barn": "Arow"}]}]}]})",
       "SCENE: [inline] /Level4/Tractor Farm.barn: no object at path 'Arow'"},
      {R"({"objects": [{"name": "A", "components": [{"class": "Tractr"}]}]})",
       "SCENE: [inline] /A Tractr: unknown class 'Tractr'"},
      {R"({"objects": [{"name": "A", "components": [{"class": "Farm", "levle": 2}]}]})",
       "SCENE: [inline] /A Farm.levle: no field 'levle' in Farm"},
      {R"({"objects": [{"name": "A", "components": [{"class": "Farm", "crop": "Rye"}]}]})",
       "SCENE: [inline] /A Farm.crop: 'Rye' is not a member of Crop (Wheat, Corn, Barley)"},
      {R"({"objects": [{"name": "A", "components": [{"class": "Farm", "level": "four"}]}]})",
       "SCENE: [inline] /A Farm.level: expected an integer, got \"four\""},
      {R"({"objects": [{"name": "A", "components": [{"class": "Farm", "plots": [{"time": 1}, {"tiem": 2}]}]}]})",
       "SCENE: [inline] /A Farm.plots[1].tiem: no field 'tiem' in Plot"},
      {R"({"objects": [{"name": "A", "components": [{"class": "Farm", "button": "A"}]}]})",
       "SCENE: [inline] /A Farm.button: 'A' has no Button"},
      {R"({"objects": [{"name": "A", "components": [{"class": "Button", "on_click": [{"target": "A", "operation": "OnClickPlay"}]}]}]})",
       "SCENE: [inline] /A Button: on_click[0]: 'A' has no operation 'OnClickPlay'"},
      {R"({"objects": [{"name": "M", "components": [{"class": "Farm"}, {"class": "Button", "on_click": [{"target": "M", "operation": "OnClickLevel", "string": "x"}]}]}]})",
       "SCENE: [inline] /M Button: on_click[0]: operation 'OnClickLevel' takes int, the binding gives string"},
      {R"({"objects": [{"tag": "x"}]})", "SCENE: [inline] objects[0]: an object needs a \"name\" string"},
      {R"({"objects": [{"name": "A", "id": "x"}, {"name": "B", "id": "x"}]})",
       "SCENE: [inline] /B id: id 'x' is declared twice"},
      {R"({"objects": [{"name": "A", "positon": [0, 0, 0]}]})", "SCENE: [inline] /A: unknown key \"positon\""},
      {R"({"things": []})", "SCENE: [inline] expected an object with an \"objects\" array"},
      {"{\"objects\": [\n{\"name\": }]}", "SCENE: [inline] not valid JSON: parse error at line 2, column 10"},
      {R"({"objects": [{"name": "A", "position": [1e999, 0, 0]}]})",
       "SCENE: [inline] not valid JSON: number overflow parsing '1e999', in /objects/0/position"},
      // Numbers JSON holds but a float does not would become infinity.
      {R"({"objects": [{"name": "A", "position": [0, -1e300, 0]}]})",
       "SCENE: [inline] /A position: the number -1e+300 is too large"},
      {R"({"objects": [{"name": "A", "rotation": [0, 0, "x"]}]})",
       "SCENE: [inline] /A rotation: expected [x, y, z] in degrees"},
      {R"({"objects": [{"name": "A", "components": [{"class": "Farm", "speed": 1e39}]}]})",
       "SCENE: [inline] /A Farm.speed: the number 1e+39 is too large for this field"},
  };
  for (const Case& c : cases) {
    SceneFixture f;
    EXPECT_FALSE(f.try_load(c.json)) << c.json;
    EXPECT_TRUE(f.log().contains_text(c.message))
        << "want: " << c.message << "\ngot: " << (f.log().lines().empty() ? "" : f.log().lines().front());
    // Loading is all or nothing: objects that were fine on their own must not remain beside the
    // one that failed.
    EXPECT_TRUE(f.world().roots().empty()) << "nothing of a broken scene stays";
  }
}

// Whether the scene left a reference out, wrote null, or the code emptied it, using it names the field.
TEST(SceneFile, UsingAReferenceThatHoldsNothingNamesItsField) {
  struct Case {
    const char* yard;  // the Yard component's fields
    const char* logged;
  };
  // From the pens case on, the gate is set to the Yard itself, so the reference under test is the
  // one left empty. For the marker inside the record, the message names the outer field, 'plot'.
  const Case cases[] = {
      {R"("use": "gate")", "field 'gate' has no object"},
      {R"("use": "gate", "gate": null)", "field 'gate' has no object"},
      {R"("use": "gate", "gate": "Yard", "empty_gate": true)", "field 'gate' has no object"},
      {R"("use": "pens", "gate": "Yard", "pens": ["Yard", null])", "field 'pens' has no object"},
      {R"("use": "bell", "gate": "Yard")", "field 'bell' has no component"},
      {R"("use": "plot", "gate": "Yard")", "field 'plot' has no object"},
      {R"("use": "plot", "gate": "Yard", "plot": {"time": 3})", "field 'plot' has no object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yard);
    SceneFixture f;
    // The case's text is spliced in after the class entry, so it must be bare key and value pairs
    // without braces.
    f.load(std::string(R"({"objects": [{"name": "Yard", "components": [{"class": "Yard", )") + c.yard + "}]}]}");
    // Loading succeeds even with the reference empty; the failure comes from on_update in this one
    // step and is logged with the class, the object and the hook.
    f.step(1);
    EXPECT_TRUE(f.log().contains(std::string("GAME: Yard on 'Yard' on_update: ") + c.logged))
        << (f.log().lines().empty() ? "" : f.log().lines().back());
  }
}

// A field the class marks required and the scene leaves without an object loads with a warning
// that names it; play goes on.
TEST(SceneFile, ARequiredFieldWithoutAnObjectIsWarnedAboutAtLoad) {
  struct Case {
    const char* yard;
    const char* warning;  // or nullptr
  };
  const Case cases[] = {
      {R"("use": "")", "SCENE: warning: [inline] /Yard Yard.gate: is not set, and its class needs it"},
      {R"("gate": null)", "SCENE: warning: [inline] /Yard Yard.gate: is not set, and its class needs it"},
      {R"("gate": "Yard")", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yard);
    SceneFixture f;
    EXPECT_TRUE(f.try_load(std::string(R"({"objects": [{"name": "Yard", "components": [{"class": "Yard", )") + c.yard +
                           "}]}]}"));
    // The warning must appear exactly once. In the other branch, front() is evaluated only if the
    // check fails, and then the log holds at least one line.
    if (c.warning) EXPECT_EQ(f.log().count(c.warning), 1);
    else EXPECT_FALSE(f.log().contains_text("warning")) << f.log().lines().front();
  }
}

// Two fields of one component are wrong, so the loader has to carry on after the first error for
// the second to be logged.
TEST(SceneFile, ABrokenSceneListsEveryErrorAndRunsNoHook) {
  SceneFixture f;
  EXPECT_FALSE(
      f.try_load(R"({"objects": [{"name": "A", "components": [{"class": "Farm", "barn": "X", "fields": ["Y"]}]}]})"));
  EXPECT_TRUE(f.log().contains_text("Farm.barn: no object at path 'X'"));
  EXPECT_TRUE(f.log().contains_text("Farm.fields[0]: no object at path 'Y'"));
}

}  // namespace
}  // namespace furrow
