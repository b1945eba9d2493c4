/*
 * Builds every scene of the build order and every single-object template, without playing them,
 * and lists what the gameplay code would miss in them. check_content gives each file a world of
 * its own and hands the built roots to Checker, which walks them and tests each object by tag,
 * name and component class. Lines logged by the loader and the checker's own findings end in the
 * same list, in the order the files are visited. To name the file an object was written in,
 * Checker follows the object's position back through the JSON and its nested templates.
 */
#include "ContentChecker.h"

#include <algorithm>
#include <functional>
#include <set>

#include <nlohmann/json.hpp>

#include "Registration.h"
#include "gameplay/gameplaycontroller.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/minimap/Minimap.h"
#include "platform/nav/PathFollower.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderers.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneRegistry.h"
#include "platform/ui/Button.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow {

namespace {

namespace fs = std::filesystem;
using Fields = std::vector<const char*>;

// What the tractor's contact branches use, by the tag or name that starts each one.
struct Branch {
  const char* tag;   // or nullptr
  const char* name;  // or nullptr
  Fields fields;
};
// Each row sets exactly one of tag and name, and a row applies as soon as one matching object is
// in the tractor's scope. The strings must be fields of tractorCon: need_set reports a name the
// class does not have.
const std::vector<Branch> kTractorBranches = {
    {"Back", nullptr, {"Arrow", "effect1"}},
    {"Mission", nullptr, {"Arrow", "cam1", "cam2", "ParticlesGrains", "effect1", "effect2", "cylinder"}},
    {nullptr, "A1", {"effect1", "cam1", "cam2", "bus", "trali", "effect2"}},
    {"l1", nullptr, {"Can1", "Can2", "Farmer", "Farmer2", "f1", "f2", "effect1", "effect2", "cm", "co1", "co2"}},
    {"milk",
     nullptr,
     {"Farmer", "Farmer2", "f1", "f2", "effect1", "effect2", "effect3", "Can1", "Can2", "cm", "cd1", "cd2", "bus", "tc",
      "cf", "minimap", "mapcanvas", "chase_cam", "cylinder"}},
    {nullptr, "FieldC", {"ParticlesGrains", "gpc"}},
    {nullptr, "Loader", {"effect1", "effect2", "trali", "cam1", "cam2", "Farmer", "f1", "s1", "s2", "cylinder"}},
    {"DropWheat", nullptr, {"wheatDropCamera"}},
};

// Tags and names of the objects that a farm level's steps react to: a level holding any of them has
// work to be done before its completion point.
const std::vector<Branch> kLevelSteps = {
    {"Back", nullptr, {}},   {"CheckPoint", nullptr, {}},   {"CheckPoint2", nullptr, {}}, {"Mission", nullptr, {}},
    {"l1", nullptr, {}},     {"milk", nullptr, {}},         {"WheatSmall", nullptr, {}},  {"a1", nullptr, {}},
    {"a2", nullptr, {}},     {"a3", nullptr, {}},           {"wman", nullptr, {}},        {"attach", nullptr, {}},
    {"Field", nullptr, {}},  {"FieldChecker", nullptr, {}}, {nullptr, "A1", {}},          {nullptr, "FieldC", {}},
    {nullptr, "Loader", {}}, {nullptr, "Cutter", {}},
};

// One Checker serves the whole run: `problems` grows from file to file, while the file name,
// document, library and roots are replaced by each check_tree call and describe only the file
// being checked.
class Checker {
 public:
  std::vector<std::string> problems;

  // `doc` is the file the roots were built from; `library` gives the templates it uses, so that a
  // problem names the file that holds the object, as the loader does.
  void check_tree(const std::string& file, const nlohmann::json& doc, ContentLibrary& library,
                  const std::vector<SceneObject*>& roots) {
    file_ = file;
    doc_ = &doc;
    library_ = &library;
    roots_ = roots;
    for (SceneObject* r : roots) walk(*r, [&](SceneObject& o) { check_object(o); });
  }

 private:
  static void walk(SceneObject& o, const std::function<void(SceneObject&)>& fn) {
    fn(o);
    for (SceneObject* c : o.transform().children()) walk(*c, fn);
  }

  // The line gives the source file and the object's path in the scene, since the same template can
  // be used at several places.
  void report(const SceneObject& o, const std::string& what) {
    problems.push_back("CHECK: [" + source_of(o) + "] /" + o.path() + " " + what);
  }

  // One written object with the templates it "use"s, outermost first, each with the file label it is in.
  using Layers = std::vector<std::pair<const nlohmann::json*, std::string>>;
  Layers layers_of(const nlohmann::json& node, const std::string& label) {
    Layers out{{&node, label}};
    // The chain ends at 17 layers, the object itself and 16 templates, so a template that uses
    // itself cannot loop for ever.
    while (out.size() <= 16) {
      const nlohmann::json& j = *out.back().first;
      auto use = j.find("use");
      if (use == j.end() || !use->is_string()) break;
      auto doc = library_->document(use->get<std::string>());
      if (!doc || !doc->contains("objects") || (*doc)["objects"].empty()) break;
      // The layers hold bare pointers into the document, so a shared pointer to it is kept for as
      // long as the checker lives.
      held_.push_back(doc);
      out.emplace_back(&(*doc)["objects"][0], out.back().second + " > " + use->get<std::string>());
    }
    return out;
  }

  // The file the object was written in: the scene file, followed by each template used on the way
  // down to it ("scenes/gameplay.scene.json > levels/level07.json").
  std::string source_of(const SceneObject& o) {
    std::vector<const SceneObject*> chain;
    // Inserting at the front turns the climb from object to root into a list that starts at the
    // root, the order in which the JSON is descended below.
    for (const SceneObject* p = &o; p; p = p->parent()) chain.insert(chain.begin(), p);
    auto root = std::find(roots_.begin(), roots_.end(), chain.front());
    const nlohmann::json* objects = doc_ ? &(*doc_)["objects"] : nullptr;
    // The position of a root among the built roots is taken as its position in the "objects"
    // array. Where that cannot be matched, the answer falls back to the scene file alone.
    auto index = static_cast<std::size_t>(root - roots_.begin());
    if (root == roots_.end() || !objects || !objects->is_array() || index >= objects->size()) return file_;
    Layers layers = layers_of((*objects)[index], file_);
    for (std::size_t k = 1; k < chain.size(); ++k) {
      // The child's index among its siblings is the only link back to the JSON, because names need
      // not be unique.
      int child = 0;
      while (chain[k - 1]->child(child) != chain[k]) ++child;
      // The loader adds the innermost template's children first, then each outer layer's.
      const nlohmann::json* found = nullptr;
      std::string label;
      for (auto layer = layers.rbegin(); layer != layers.rend() && !found; ++layer) {
        auto children = layer->first->find("children");
        if (children == layer->first->end() || !children->is_array()) continue;
        auto count = static_cast<int>(children->size());
        // Example: the innermost template writes 3 children and the outer layer adds 2. Child 4 is
        // past the first 3, becomes 4 - 3 = 1, and is found as the outer layer's second child.
        if (child < count) found = &(*children)[static_cast<std::size_t>(child)], label = layer->second;
        else child -= count;
      }
      // With no entry for the child in any layer, the innermost template reached so far is the
      // best answer left.
      if (!found) return layers.back().second;
      // The label of the layer that held the child is passed on, so a child written in the outer
      // file is not put down to the template used beside it.
      layers = layers_of(*found, label);
    }
    return layers.back().second;
  }

  // The references a field holds (one per array entry); none for an unknown field.
  static std::vector<ObjectRef> refs_of(Behaviour& b, const char* field) {
    std::vector<ObjectRef> out;
    if (const FieldInfo* f = b.type().find_field(field); f && f->visit_refs)
      f->visit_refs(&b, [&](const char*, const ObjectRef& r) { out.push_back(r); });
    return out;
  }

  // The fields a branch of the class's code uses; a name the class does not have is the checker's
  // own fault, reported so that a renamed field cannot pass unseen.
  void need_set(Behaviour& b, const Fields& fields, const std::string& why) {
    for (const char* field : fields) {
      const FieldInfo* f = b.type().find_field(field);
      if (!f) report(b.object(), b.type().name + "." + field + ": the checker needs a field the class does not have");
      else
        for (const std::string& fault : unset_references(&b, *f)) report(b.object(), b.type().name + "." + fault + why);
    }
  }

  template <class C>
  void need_component(Behaviour& b, const char* field, const char* what) {
    // References that are not set are passed over: this asks only whether the objects that are set
    // carry the component.
    for (const ObjectRef& r : refs_of(b, field))
      if (r && !r->get_component<C>())
        report(b.object(), b.type().name + "." + field + ": '" + r->path() + "' has no " + what);
  }

  // The part of the scene a behaviour plays in: its level root, else everything.
  std::vector<SceneObject*> scope_of(const SceneObject& o) const {
    // The level root is the ancestor directly below "Levels". A tractor in one level is thus not
    // asked for fields that only another level's objects would need; an object outside the levels
    // is judged against the whole scene.
    for (const SceneObject* p = &o; p; p = p->parent())
      if (p->parent() && p->parent()->name() == "Levels") return {const_cast<SceneObject*>(p)};
    return roots_;
  }

  bool scope_has(const std::vector<SceneObject*>& scope, const Branch& br) const {
    bool found = false;
    for (SceneObject* r : scope)
      walk(*r, [&](SceneObject& o) {
        // Whether the object is active is not asked, as a step that is off now can be switched on
        // during play.
        if ((br.tag && o.tag() == br.tag) || (br.name && o.name() == br.name)) found = true;
      });
    return found;
  }

  // Tests the object itself first, by tag and name, then each of its components by class. An
  // object with several faults gets a line for each of them.
  void check_object(SceneObject& o) {
    const std::string& tag = o.tag();
    if (tag == "Back" && !o.get_component<ConfigurableJoint>()) report(o, "tagged \"Back\": has no ConfigurableJoint");
    if ((tag == "Mission" || tag == "DropWheat") && (!o.child(0) || !o.get_component<MinimapMarker>()))
      report(o, "tagged \"" + tag + "\": needs a child 0 and a MinimapMarker");
    if (o.name() == "A1" && (!o.get_component<MeshRenderer>() || !o.get_component<MinimapMarker>()))
      report(o, "named \"A1\": needs a MeshRenderer and a MinimapMarker");
    if ((o.name() == "Loader" || tag == "l1") && !o.get_component<MinimapMarker>())
      report(o, std::string(o.name() == "Loader" ? "named \"Loader\"" : "tagged \"l1\"") + ": has no MinimapMarker");
    if (o.name() == "FieldC" && (!o.parent() || !o.parent()->get_component<MinimapMarker>()))
      report(o, "named \"FieldC\": its parent has no MinimapMarker");
    if (tag == "WheatSmall" && o.child_count() < 2) report(o, "tagged \"WheatSmall\": needs two children");
    if (tag == "Field" && o.child_count() < 1) report(o, "tagged \"Field\": needs a child 0");
    // The finish may be live from the start only in a level with none of the kLevelSteps objects,
    // where driving there is the whole task. live_at_level_start comes first and holds only inside
    // a level, so level_has_work then always searches a single level and not all roots.
    if ((tag == "Complete" || tag == "DropWheat") && live_at_level_start(o) && level_has_work(o))
      report(o, "tagged \"" + tag +
                    "\": is live from the level's start, so reaching it wins before the level's work is done "
                    "(keep it off until the step before it switches it on)");

    for (const auto& c : o.components()) {
      Behaviour& b = *c;
      const std::string& cls = b.type().name;
      for (const std::string& fault : unset_required_fields(b)) report(o, cls + "." + fault);
      if (cls == "tractorCon") {
        std::vector<SceneObject*> scope = scope_of(o);
        // Only the branches whose tag or name occurs in scope are enforced. A tractor in a level
        // without a "milk" object may leave the fields of that branch unset.
        for (const Branch& br : kTractorBranches)
          if (scope_has(scope, br))
            need_set(b, br.fields,
                     std::string(" (used when the tractor meets ") +
                         (br.tag ? "the tag \"" + std::string(br.tag) : "\"" + std::string(br.name)) + "\")");
      }
      if (cls == "tractorCon" || cls == "m5") {
        // The two lists are compared by length: 5 animals with 3 fallen ones are reported, while
        // equal or more fallen ones pass.
        std::vector<ObjectRef> animals = refs_of(b, "animal"), fallen = refs_of(b, "animalfal");
        if (fallen.size() < animals.size()) report(o, cls + ".animalfal: has fewer entries than animal");
        need_component<PathFollower>(b, "animal", "PathFollower");
      }
      if (cls == "tractorCon") {
        for (const char* f : {"f1", "f2"})
          for (const ObjectRef& r : refs_of(b, f))
            if (r && !has_class(*r, "Human_Controller"))
              report(o, cls + "." + f + ": '" + r->path() + "' has no Human_Controller");
        // The second farmer needs both classes, so an f2 object with neither gets a line from each
        // loop.
        for (const ObjectRef& r : refs_of(b, "f2"))
          if (r && !has_class(*r, "movetoward")) report(o, cls + ".f2: '" + r->path() + "' has no movetoward");
      }
      for (const char* vehicle : {"bus"})
        if (cls == "tractorCon" || cls == "m5" || cls == "level9" || cls == "animalonof" || cls == "fruits1") {
          // A field the class does not have yields no references, so these calls then report
          // nothing.
          need_component<VehicleController>(b, vehicle, "VehicleController");
          need_component<RigidBody>(b, vehicle, "RigidBody");
        }
      if (cls == "m5" || cls == "fruits1" || cls == "tractorCon") need_component<RigidBody>(b, "trali", "RigidBody");
      if (cls == "Human_Controller" && (!o.get_component<RigidBody>() || !o.get_component<Animator>()))
        report(o, "Human_Controller: needs a RigidBody and an Animator on its object");
      // Found by cast and not by class name. The message lists the known clips, so that a misspelt
      // one can be put right from the report.
      if (const auto* a = dynamic_cast<const Animator*>(&b); a && !Animator::has_clip(a->controller))
        report(o, "Animator.controller: no clip called '" + a->controller + "' (" + std::string(Animator::kClipNames) +
                      ")");
      if (auto* gc = dynamic_cast<gameplaycontroller*>(&b)) check_controller(*gc);
    }
  }

  // A farm level's object that can be met as soon as the level starts: it and everything between it
  // and the level root are on (the root itself is switched on by the mission controller), and it has
  // a collider that is on.
  static bool live_at_level_start(const SceneObject& o) {
    const SceneObject* p = &o;
    // The climb stops at the level root without testing it. Outside a level it runs off the top
    // and leaves `p` null, which makes the answer false.
    for (; p && !(p->parent() && p->parent()->name() == "Levels"); p = p->parent())
      if (!p->active_self()) return false;
    const auto* collider = o.get_component<Collider>();
    return p && collider && collider->enabled();
  }

  bool level_has_work(const SceneObject& o) const {
    std::vector<SceneObject*> scope = scope_of(o);
    return std::any_of(kLevelSteps.begin(), kLevelSteps.end(), [&](const Branch& br) { return scope_has(scope, br); });
  }

  static bool has_class(const SceneObject& o, std::string_view cls) {
    return std::any_of(o.components().begin(), o.components().end(),
                       [&](const auto& c) { return c->type().name == cls; });
  }

  void check_controller(gameplaycontroller& gc) {
    SceneObject& o = gc.object();
    // 15 stands for levels 0 to 14, the same ladder that autoplay plays. A list of any other
    // length is reported, longer ones too.
    if (gc.Missions.size() != 15)
      report(o, "gameplaycontroller.Missions: needs 15 level roots, has " + std::to_string(gc.Missions.size()));
    if (gc.MissionTime.size() != 15)
      report(o, "gameplaycontroller.MissionTime: needs 15 entries, has " + std::to_string(gc.MissionTime.size()));
    if (gc.missionInstructions.size() != 15)
      report(o, "gameplaycontroller.missionInstructions: needs 15 entries, has " +
                    std::to_string(gc.missionInstructions.size()));
    // Runs over the entries that are there, not over 15, so a list of the wrong length still gets
    // its level roots checked. Entries that are not set are skipped here.
    for (std::size_t i = 0; i < gc.Missions.size(); ++i)
      if (SceneObject* root = gc.Missions[i].get()) {
        if (!root->child(0)) report(*root, "level " + std::to_string(i) + " root: has no child 0 (the vehicle)");
        if (!root->child(2))
          report(*root, "level " + std::to_string(i) + " root: has no child 2 (what a mission point reveals)");
      }
  }

  std::string file_;
  const nlohmann::json* doc_ = nullptr;
  ContentLibrary* library_ = nullptr;
  std::vector<std::shared_ptr<const nlohmann::json>> held_;  // the templates that layers point into
  std::vector<SceneObject*> roots_;
};

// Exactly one object makes a template, which fits layers_of, where only the first entry of
// "objects" is followed.
bool is_template_file(const nlohmann::json& doc) {
  return doc.is_object() && doc.contains("objects") && doc["objects"].is_array() && doc["objects"].size() == 1;
}

}  // namespace

// An empty result means nothing was found. The order of the lines is the same on each run over the
// same content.
std::vector<std::string> check_content(const fs::path& content_dir) {
  register_all_types();
  ContentLibrary lib(content_dir);
  SceneRegistry reg(lib);
  Checker checker;
  LogCapture log;
  // Keeps the captured lines that begin with "SCENE:" and drops the rest. Clearing afterwards is
  // needed, or each later file would report the earlier files' lines again.
  auto take_log = [&] {
    for (const std::string& l : log.lines())
      if (l.rfind("SCENE:", 0) == 0) checker.problems.push_back(l);
    log.clear();
  };
  // Without the build order there is no list of scenes to go through, so the loader's own messages
  // are the whole result.
  if (!reg.read_build_order()) {
    take_log();
    return checker.problems;
  }
  auto check_file = [&](const std::string& name) {
    // A world per file keeps objects of one scene from being found while another is checked.
    World world;
    auto doc = lib.document(name);
    std::vector<SceneObject*> roots;
    // If the build fails the tree is not walked, but the loader's lines are still collected below
    // and say why.
    if (doc && build_scene(world, *doc, name, &lib, roots, false)) checker.check_tree(name, *doc, lib, roots);
    // Runs after the check, which needs the objects alive, and also after a failed build, for the
    // roots that were already made.
    for (SceneObject* r : roots) world.discard_dormant(*r);
    take_log();
  };
  for (int i = 0; i < reg.scene_count(); ++i) check_file(reg.file_of(i));
  // Templates copied at run time stand alone: they may name only their own objects.
  for (const char* folder : {"templates", "promo"}) {
    // With an error code a folder that does not exist gives an empty listing instead of an
    // exception, so content without "promo" is still checked.
    std::error_code ec;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(content_dir / folder, ec))
      if (e.path().extension() == ".json") names.push_back(std::string(folder) + "/" + e.path().filename().string());
    // Directory order is not specified; sorting keeps the report the same from one machine to the
    // next.
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
      auto doc = lib.document(n);
      // Files with no object or more than one are not built, but the log is still taken: a message
      // from reading them belongs in the report and must not wait for the next file.
      if (doc && is_template_file(*doc)) check_file(n);
      else take_log();
    }
  }
  return checker.problems;
}

}  // namespace furrow
