// Shipped content files, broken on purpose: cut short at every byte, and with
// each of their references renamed in turn to something that does not exist.
// The loader must never crash, must start nothing of a broken file, and must
// say where the fault is.
//
// The files: scenes/privacy.scene.json, the first scene of the game, has "use"d
// templates, many classes, button targets by path and button operations; its
// template templates/menu_ad_manager.json adds enums (members by name, in a field
// and in arrays of records) and a template field, and is broken both on its own
// and where the scene uses it; promo/CrossPromoPanel.json adds "@id" references.
// The truncations cut promo/CrossPromoPanel.json (1.6 KB, nested objects, arrays,
// numbers, strings and references): its 1,600 cuts load in about a second under
// the address sanitizer, where the 10,000 cuts of the privacy scene take a minute.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "SceneFixture.h"
#include "platform/core/Reflection.h"
#include "platform/scene/SceneLoader.h"

using furrow::testing::SceneFixture;
using nlohmann::json;

namespace furrow {
namespace {

std::string content_text(const std::string& relative) {
  std::ifstream in(std::string(FURROW_CONTENT_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::size_t objects_in(const World& world) {
  std::size_t n = 0;
  world.for_each_object([&](SceneObject&) { ++n; });
  return n + world.roots().size();
}

// Every cut of the file short of its end is a parse error naming the file, the
// line and column where the text stops, and the member it stops in (a JSON
// pointer into the whole file); nothing is built.
TEST(ShippedSceneFaults, ATruncatedSceneNamesFileAndPlaceAndStartsNothing) {
  const std::string label = "promo/CrossPromoPanel.json";
  const std::string text = content_text(label);
  ASSERT_GT(text.size(), 1000u);
  const json whole = json::parse(text);
  SceneFixture f;
  ContentLibrary library(FURROW_CONTENT_SOURCE_DIR);
  const std::string head = "SCENE: [" + label + "] not valid JSON: parse error at line ";
  std::size_t line = 1, column = 1;  // where the cut text ends
  for (std::size_t cut = 0; cut < text.size(); ++cut) {
    if (cut > 0 && text[cut - 1] == '\n') {
      ++line;
      column = 1;
    } else if (cut > 0) {
      ++column;
    }
    if (text.find_first_not_of(" \t\r\n", cut) == std::string::npos) break;  // only white space is cut off
    f.log().clear();
    bool loaded = load_scene_text(f.world(), std::string_view(text).substr(0, cut), label, &library);
    ASSERT_FALSE(loaded) << "cut at " << cut;
    ASSERT_EQ(objects_in(f.world()), 0u) << "cut at " << cut << ": something of a broken file was built";
    ASSERT_EQ(f.log().lines().size(), 1u) << "cut at " << cut;
    const std::string& error = f.log().lines().front();
    std::string place = std::to_string(line) + ", column " + std::to_string(column) + ", in ";
    ASSERT_EQ(error.rfind(head + place, 0), 0u) << "cut at " << cut << ": " << error;
    std::string pointer = error.substr(head.size() + place.size());
    pointer = pointer.substr(0, pointer.find(": "));
    if (pointer != "the top level") {
      ASSERT_TRUE(whole.contains(json::json_pointer(pointer))) << "cut at " << cut << ": " << error;
      // The member the cut falls in starts before the cut.
      ASSERT_EQ(pointer.rfind("/objects", 0), cut > text.find("\"objects\"") ? 0u : std::string::npos) << error;
    }
  }
}

// One reference of a file, renamed to something that does not exist.
struct Rename {
  json::json_pointer at;           // the string renamed
  std::string kind;                // what it refers to
  std::string renamed;             // its new value
  std::vector<std::string> named;  // what the error must name besides the file
};

// The enum fields of the files above (their members are written by name).
const std::set<std::string> kEnumKeys = {"StoreName", "admobBannerSize", "adSequence", "failOver"};

std::string renamed(const std::string& value) {
  auto dot = value.rfind(".json");
  return dot == std::string::npos ? value + "Missing" : value.substr(0, dot) + "Missing.json";
}

class ReferenceFinder {
 public:
  explicit ReferenceFinder(ContentLibrary& library) : library_(library) {}

  std::vector<Rename> find(const json& doc) {
    out_.clear();
    const json& objects = doc["objects"];
    for (std::size_t i = 0; i < objects.size(); ++i)
      object(objects[i], json::json_pointer("/objects/" + std::to_string(i)), "", "objects[" + std::to_string(i) + "]");
    return out_;
  }

 private:
  void object(const json& o, const json::json_pointer& at, const std::string& parent_path, const std::string& slot) {
    std::string name;
    if (o.contains("use")) {
      std::string use = o["use"];
      out_.push_back({at / "use",
                      "template",
                      renamed(use),
                      {(parent_path.empty() ? "" : "/" + parent_path + " ") + slot + ": template '" + renamed(use) +
                       "' could not be read"}});
      name = (*library_.document(use))["objects"][0]["name"];
    }
    if (o.contains("name")) name = o["name"];
    std::string path = parent_path.empty() ? name : parent_path + "/" + name;
    if (o.contains("components")) {
      const json& comps = o["components"];
      for (std::size_t c = 0; c < comps.size(); ++c) component(comps[c], at / "components" / c, path);
    }
    if (o.contains("children")) {
      const json& kids = o["children"];
      for (std::size_t k = 0; k < kids.size(); ++k)
        object(kids[k], at / "children" / k, path, "children[" + std::to_string(k) + "]");
    }
  }

  void component(const json& c, const json::json_pointer& at, const std::string& path) {
    const std::string cls = c["class"];
    out_.push_back({at / "class",
                    "class",
                    cls + "Missing",
                    {"/" + path + " " + cls + "Missing: unknown class '" + cls + "Missing'"}});
    const TypeInfo* info = types().find(cls);
    ASSERT_NE(info, nullptr) << cls;
    for (auto it = c.begin(); it != c.end(); ++it) {
      const FieldInfo* field = info->find_field(it.key());
      if (!field) continue;  // "class", "comment", "enabled"
      value(*it, at / it.key(), path, cls, field->kind, it.key(), cls + "." + it.key());
    }
  }

  // `where` is the field as the loader names it ("Button.on_click[0].target").
  void value(const json& v, const json::json_pointer& at, const std::string& path, const std::string& cls,
             FieldKind kind, const std::string& key, const std::string& where) {
    if (v.is_array()) {
      for (std::size_t i = 0; i < v.size(); ++i)
        value(v[i], at / i, path, cls, kind, key, where + "[" + std::to_string(i) + "]");
      return;
    }
    if (v.is_object()) {
      for (auto it = v.begin(); it != v.end(); ++it)
        value(*it, at / it.key(), path, cls, FieldKind::Record, it.key(), where + "." + it.key());
      return;
    }
    if (!v.is_string()) return;
    const std::string s = v;
    const std::string r = renamed(s);
    const std::string owner = "/" + path + " ";
    if (kind == FieldKind::ObjectRef || kind == FieldKind::ComponentRef || key == "target") {
      out_.push_back(
          {at, s.starts_with("@") ? "@id" : "object path", r, {owner + where + ": no object at path '" + r + "'"}});
    } else if (kind == FieldKind::Template) {
      out_.push_back({at, "template field", r, {owner + where + ": template '" + r + "' could not be read"}});
    } else if (key == "operation") {
      // Operations are checked once the targets are known: the binding is named, on_click[i].
      std::string binding = where.substr(cls.size() + 1, where.rfind('.') - cls.size() - 1);
      out_.push_back({at, "operation", r, {owner + cls + ": " + binding + ": ", "operation '" + r + "'"}});
    } else if (kEnumKeys.count(key)) {
      out_.push_back({at, "enum", r, {owner + where + ": '" + r + "' is not a member of"}});
    }
  }

  ContentLibrary& library_;
  std::vector<Rename> out_;
};

// Builds a content file as a scene would be; what did build is thrown away again.
bool builds(World& world, ContentLibrary& library, const std::string& file) {
  auto doc = library.document(file);
  std::vector<SceneObject*> roots;
  if (!doc || !build_scene(world, *doc, file, &library, roots)) return false;
  for (SceneObject* r : roots) world.discard_dormant(*r);
  return true;
}

TEST(ShippedSceneFaults, EachMissingReferenceNamesFileObjectAndFieldAndStartsNothing) {
  namespace fs = std::filesystem;
  // A copy of the content these files need, where one file at a time is broken.
  const fs::path content = fs::path(::testing::TempDir()) / ("furrow-broken-content-" + std::to_string(::getpid()));
  fs::remove_all(content);
  for (const char* dir : {"scenes", "templates", "promo"}) fs::create_directories(content / dir);
  fs::copy_file(fs::path(FURROW_CONTENT_SOURCE_DIR) / "scenes/privacy.scene.json",
                content / "scenes/privacy.scene.json");
  fs::copy_file(fs::path(FURROW_CONTENT_SOURCE_DIR) / "promo/CrossPromoPanel.json",
                content / "promo/CrossPromoPanel.json");
  for (const auto& t : fs::directory_iterator(fs::path(FURROW_CONTENT_SOURCE_DIR) / "templates"))
    fs::copy_file(t.path(), content / "templates" / t.path().filename());

  struct Case {
    std::string loaded;  // the file loaded
    std::string broken;  // the file whose references are renamed
  };
  const Case cases[] = {
      {"scenes/privacy.scene.json", "scenes/privacy.scene.json"},
      {"templates/menu_ad_manager.json", "templates/menu_ad_manager.json"},
      {"scenes/privacy.scene.json", "templates/menu_ad_manager.json"},
      {"promo/CrossPromoPanel.json", "promo/CrossPromoPanel.json"},
  };
  SceneFixture f;
  std::map<std::string, int> kinds;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loaded + " with " + c.broken + " broken");
    const std::string shipped = content_text(c.broken);
    const json doc = json::parse(shipped);
    // As shipped, the file builds.
    {
      ContentLibrary library(content);
      ASSERT_TRUE(builds(f.world(), library, c.loaded)) << f.log().lines().front();
    }
    // An error names the file loaded and, after it, the template that holds the fault.
    const std::string file = c.loaded == c.broken ? c.loaded : c.loaded + " > " + c.broken;
    ContentLibrary shipped_library(FURROW_CONTENT_SOURCE_DIR);
    for (const Rename& r : ReferenceFinder(shipped_library).find(doc)) {
      SCOPED_TRACE(r.at.to_string() + " (" + r.kind + ") -> " + r.renamed);
      ++kinds[r.kind];
      json broken = doc;
      broken[r.at] = r.renamed;
      std::ofstream(content / c.broken, std::ios::trunc) << broken.dump();
      ContentLibrary library(content);
      f.log().clear();
      EXPECT_FALSE(builds(f.world(), library, c.loaded));
      EXPECT_EQ(objects_in(f.world()), 0u) << "something of a broken file was built";
      bool named = false;
      std::string seen;
      for (const std::string& line : f.log().lines()) {
        bool all = line.rfind("SCENE: [" + file + "] ", 0) == 0;
        for (const std::string& n : r.named) all = all && line.find(n) != std::string::npos;
        named = named || all;
        seen += line + "\n";
      }
      EXPECT_TRUE(named) << "want a line naming [" << file << "] and " << ::testing::PrintToString(r.named)
                         << "\ngot:\n"
                         << seen;
    }
    std::ofstream(content / c.broken, std::ios::trunc) << shipped;
  }
  for (const char* kind : {"template", "class", "object path", "@id", "operation", "enum", "template field"})
    EXPECT_GT(kinds[kind], 0) << "the files have no reference of kind " << kind;
  fs::remove_all(content);
}

}  // namespace
}  // namespace furrow
