/*
 * Turns JSON text into live objects in stages. parse_scene_text makes a document, and build_scene
 * lets a Builder create dormant objects, load their component fields and queue their references.
 * Once everything exists, the Builder resolves the references and runs the components' own checks.
 * Errors are collected along the way instead of ending the build, and their presence at the end
 * decides whether the roots are handed out or discarded. load_scene_text and instantiate add the
 * last stage, awakening the result.
 */
#include "platform/scene/SceneLoader.h"

#include <deque>

#include <nlohmann/json.hpp>

#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace furrow {

using nlohmann::json;

namespace {

// The names one file can refer to. Each use of a template gets its own scope linked to the one
// around it, so two copies of a template may declare the same id without clashing.
struct Scope {
  // Roots by the names they had in their file (a template's root may be renamed where it is used).
  std::vector<std::pair<std::string, SceneObject*>> roots;
  std::map<std::string, SceneObject*, std::less<>> ids;
  const Scope* outer = nullptr;
};

// A reference met in a field, kept with all that is needed to look it up and report on it after
// the build has moved on to other objects.
struct PendingRef {
  std::string path;
  std::function<bool(SceneObject&)> bind;
  std::string expected;
  const Scope* scope;
  SceneObject* owner;
  std::string where;        // "Class.field[2]"
  const std::string* file;  // the file the reference is written in
};

// Builds one document: build_document first, then finish, and warn_unset_required only after a
// finish that succeeded. Field loaders report through the LoadSink calls without saying where they
// are, so the builder remembers the object, class, field and segments being loaded and adds them
// to each message.
class Builder final : public LoadSink {
 public:
  Builder(World& world, std::string label, ContentLibrary* library)
      : world_(world),
        label_(std::move(label)),
        file_(&label_),
        library_(library ? library : default_content_library()) {}

  // Builds every object of a document; roots are appended to `roots`.
  void build_document(const json& doc, Scope& scope, SceneObject* parent, std::vector<SceneObject*>& roots) {
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
      file_error("expected an object with an \"objects\" array");
      return;
    }
    const json& objects = doc["objects"];
    for (std::size_t i = 0; i < objects.size(); ++i) {
      // A null result means the error is already recorded. The loop goes on, so that one run
      // reports the faults of the other objects too.
      if (SceneObject* o = build_object(objects[i], parent, scope, "objects[" + std::to_string(i) + "]")) {
        scope.roots.emplace_back(o->name(), o);
        roots.push_back(o);
      }
    }
  }

  // Resolves references and runs the loaded checks; true when there were no errors at all.
  bool finish() {
    // Lookup waits until the whole document is built, so a field can name an object that comes
    // later in the file. bind returns false when the object was found but lacks what the field
    // expects.
    for (PendingRef& r : pending_) {
      SceneObject* target = resolve(r.path, *r.scope, *r.owner);
      if (!target) {
        located_error(*r.file, *r.owner, r.where, "no object at path '" + r.path + "'");
      } else if (!r.bind(*target)) {
        located_error(*r.file, *r.owner, r.where, "'" + r.path + "' has no " + r.expected);
      }
    }
    pending_.clear();
    // Comes after the binding, so a check can look at fields that hold references. It runs even
    // when some references failed, and its complaints join the same list.
    for (const auto& [behaviour, written_in] : built_) {
      Behaviour* b = behaviour;
      const std::string* file = written_in;
      b->check_loaded([&](const std::string& reason) { located_error(*file, b->object(), b->type().name, reason); });
    }
    for (const std::string& e : errors_) log_line(e);
    return errors_.empty();
  }

  // Warns about each field a built class needs that holds no object: play goes on, and stops
  // with a logged error where the class's code uses the field.
  void warn_unset_required() {
    for (const auto& [b, file] : built_)
      for (const std::string& fault : unset_required_fields(*b))
        log_warning("SCENE", "[" + *file + "] /" + b->object().path() + " " + b->type().name + "." + fault +
                                 ", and its class needs it");
  }

  Scope& new_scope(const Scope* outer) {
    scopes_.emplace_back();
    scopes_.back().outer = outer;
    return scopes_.back();
  }

  bool ok() const { return errors_.empty(); }

  // ---- LoadSink ----
  void error(const std::string& reason) override {
    // For class "Button", field "on_click" and segment "[0]" this gives "Button.on_click[0]".
    std::string where = cls_ ? std::string(*cls_) + "." + field_ : field_;
    for (const std::string& s : segments_) where += s;
    located_error(*obj_, where, reason);
  }
  void defer_ref(const std::string& path, std::function<bool(SceneObject&)> bind, std::string expected) override {
    // The place is put together now because segments_ and field_ will have changed by the time
    // finish runs. cls_ is read without a test, so this may be called only while a component's
    // field is loading.
    std::string where = std::string(*cls_) + "." + field_;
    for (const std::string& s : segments_) where += s;
    pending_.push_back({path, std::move(bind), std::move(expected), scope_, obj_, std::move(where), file_});
  }
  std::shared_ptr<const json> load_template(const std::string& name) override {
    if (!library_) {
      error("no content library to read template '" + name + "' from");
      return nullptr;
    }
    auto doc = library_->document(name);
    if (!doc) error("template '" + name + "' could not be read");
    return doc;
  }
  void push(const std::string& segment) override { segments_.push_back(segment); }
  void pop() override { segments_.pop_back(); }
  const char* field_name() const override { return field_cstr_; }

 private:
  // Names label_ and not file_: build_document sees only the top document, while templates are
  // checked in build_object.
  void file_error(const std::string& reason) { errors_.push_back("SCENE: [" + label_ + "] " + reason); }
  // Errors name the file being loaded and, for what a template it uses holds, that template
  // ("[scenes/gameplay.scene.json > levels/level04.json]"); object paths are from the scene's roots.
  void located_error(const std::string& file, SceneObject& obj, const std::string& where, const std::string& reason) {
    errors_.push_back("SCENE: [" + file + "] /" + obj.path() + (where.empty() ? "" : " " + where) + ": " + reason);
  }
  void located_error(SceneObject& obj, const std::string& where, const std::string& reason) {
    located_error(*file_, obj, where, reason);
  }
  void object_error(SceneObject* parent, const std::string& at, const std::string& reason) {
    std::string p = parent ? "/" + parent->path() + " " : "";
    errors_.push_back("SCENE: [" + *file_ + "] " + p + at + ": " + reason);
  }

  // Empty when `j` is three numbers a float can hold, else what is wrong (`shape` when it
  // is not three numbers).
  static std::string read_vec3(const json& j, Vec3& out, const char* shape = "expected [x, y, z]") {
    if (!j.is_array() || j.size() != 3) return shape;
    for (const auto& e : j) {
      if (!e.is_number()) return shape;
      // JSON numbers are read as doubles, so a value such as 1e39 parses well but lies beyond the
      // float limit of about 3.4e38.
      if (!json_fits_float(e)) return "the number " + e.dump() + " is too large";
    }
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
    return {};
  }

  // Creates an object, or copies a template when "use" is present, and then applies the keys of
  // `j` to it. Each null return comes before an object has been created, so a failure here leaves
  // nothing behind; later faults are recorded while the object stays under its parent or among the
  // roots.
  SceneObject* build_object(const json& j, SceneObject* parent, Scope& scope, const std::string& at) {
    if (!j.is_object()) {
      object_error(parent, at, "expected an object, got " + std::string(j.type_name()));
      return nullptr;
    }
    SceneObject* obj = nullptr;
    if (auto use = j.find("use"); use != j.end()) {
      if (!use->is_string()) {
        object_error(parent, at, "\"use\" needs a template name");
        return nullptr;
      }
      auto doc = library_ ? library_->document(use->get<std::string>()) : nullptr;
      if (!doc) {
        object_error(parent, at, "template '" + use->get<std::string>() + "' could not be read");
        return nullptr;
      }
      if (!doc->is_object() || !doc->contains("objects") || !(*doc)["objects"].is_array() ||
          (*doc)["objects"].size() != 1) {
        object_error(parent, at, "template '" + use->get<std::string>() + "' must hold exactly one object");
        return nullptr;
      }
      // Sixteen levels are allowed and the seventeenth is refused. Without the limit a template
      // that uses itself would recurse until the stack ran out.
      if (++depth_ > 16) {
        object_error(parent, at, "templates nest too deep (a template that uses itself?)");
        --depth_;
        return nullptr;
      }
      Scope& inner = new_scope(&scope);
      // Kept so that file_ can be put back afterwards: the keys written beside "use" belong to the
      // outer file, and their errors must name it.
      const std::string* outer_file = file_;
      files_.push_back(*file_ + " > " + use->get<std::string>());
      file_ = &files_.back();
      // The template's own keys are applied inside this call, in the inner scope. The keys beside
      // "use" follow below in the outer scope, so they override its name, tag or pose and add to
      // its components and children.
      obj = build_object((*doc)["objects"][0], parent, inner, "objects[0]");
      file_ = outer_file;
      --depth_;
      if (!obj) return nullptr;
      // Records the root's name before the keys beside "use" can rename it. If a template's root
      // "Checkpoint" is used as "CP1", a reference to "Checkpoint/Arrow" inside the template still
      // finds its child.
      inner.roots.emplace_back(obj->name(), obj);
    } else {
      auto name = j.find("name");
      if (name == j.end() || !name->is_string()) {
        object_error(parent, at, "an object needs a \"name\" string");
        return nullptr;
      }
      obj = &world_.create_dormant(name->get<std::string>(), parent);
    }
    apply_object(j, *obj, scope);
    return obj;
  }

  void apply_object(const json& j, SceneObject& obj, Scope& scope) {
    // A key outside this list is an error and not ignored, so a misspelt key fails the load. "use"
    // is listed because the object that names a template comes through here too.
    static const char* kKeys[] = {"name",  "tag",        "active",   "id",  "position", "rotation",
                                  "scale", "components", "children", "use", "comment"};
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool known = false;
      for (const char* k : kKeys) known = known || it.key() == k;
      if (!known) located_error(obj, "", "unknown key \"" + it.key() + "\"");
    }
    if (auto v = j.find("name"); v != j.end()) {
      // Repeats the name a plain object was created with; for a template's root this is the
      // renaming.
      if (v->is_string()) obj.set_name(v->get<std::string>());
      else located_error(obj, "name", "expected a string");
    }
    if (auto v = j.find("tag"); v != j.end()) {
      if (v->is_string()) obj.set_tag(v->get<std::string>());
      else located_error(obj, "tag", "expected a string");
    }
    if (auto v = j.find("active"); v != j.end()) {
      if (v->is_boolean()) obj.set_active(v->get<bool>());
      else located_error(obj, "active", "expected true or false");
    }
    if (auto v = j.find("id"); v != j.end()) {
      // emplace keeps the first object declared under an id. The second is reported, but only
      // within one scope: an inner scope may reuse an id and hides the outer one from its own
      // references.
      if (!v->is_string()) located_error(obj, "id", "expected a string");
      else if (!scope.ids.emplace(v->get<std::string>(), &obj).second)
        located_error(obj, "id", "id '" + v->get<std::string>() + "' is declared twice");
    }
    Vec3 t;
    if (auto v = j.find("position"); v != j.end()) {
      if (std::string why = read_vec3(*v, t); why.empty()) obj.transform().set_local_position(t);
      else located_error(obj, "position", why);
    }
    if (auto v = j.find("rotation"); v != j.end()) {
      if (std::string why = read_vec3(*v, t, "expected [x, y, z] in degrees"); why.empty())
        obj.transform().set_local_euler(t);
      else located_error(obj, "rotation", why);
    }
    if (auto v = j.find("scale"); v != j.end()) {
      if (std::string why = read_vec3(*v, t); why.empty()) obj.transform().set_local_scale(t);
      else located_error(obj, "scale", why);
    }
    if (auto v = j.find("components"); v != j.end()) {
      if (!v->is_array()) located_error(obj, "components", "expected an array");
      else
        for (const json& c : *v) build_component(c, obj, scope);
    }
    if (auto v = j.find("children"); v != j.end()) {
      if (!v->is_array()) {
        located_error(obj, "children", "expected an array");
      } else {
        for (std::size_t i = 0; i < v->size(); ++i)
          build_object((*v)[i], &obj, scope, "children[" + std::to_string(i) + "]");
      }
    }
  }

  void build_component(const json& c, SceneObject& obj, Scope& scope) {
    if (!c.is_object() || !c.contains("class") || !c["class"].is_string()) {
      located_error(obj, "components", "a component needs a \"class\" string");
      return;
    }
    const std::string& cls = c["class"].get_ref<const std::string&>();
    const TypeInfo* info = types().find(cls);
    // A type that is registered but has no create function can't be a component, and is reported
    // as unknown.
    if (!info || !info->create) {
      located_error(obj, cls, "unknown class '" + cls + "'");
      return;
    }
    std::unique_ptr<Behaviour> b = info->create();
    Behaviour& ref = obj.add_component(std::move(b));
    // file_ is noted now because finish runs its checks after the build has left any template,
    // when file_ names the top document again.
    built_.emplace_back(&ref, file_);
    // From here to the end of the loop these members tell the LoadSink calls where they are. One
    // set is enough, as components don't nest.
    obj_ = &obj;
    cls_ = &info->name;
    scope_ = &scope;
    for (auto it = c.begin(); it != c.end(); ++it) {
      if (it.key() == "class" || it.key() == "comment") continue;
      // "enabled" belongs to every component and is handled before the field lookup, so a class
      // field of that name would not be reached from JSON.
      if (it.key() == "enabled") {
        if (it->is_boolean()) ref.set_enabled(it->get<bool>());
        else located_error(obj, cls + ".enabled", "expected true or false");
        continue;
      }
      const FieldInfo* f = info->find_field(it.key());
      field_ = it.key();
      if (!f) {
        located_error(obj, cls + "." + it.key(), "no field '" + it.key() + "' in " + cls);
        continue;
      }
      field_cstr_ = f->name.c_str();
      // Drops segments left by the previous field, which would otherwise show up in this field's
      // messages.
      segments_.clear();
      f->load(&ref, it.value(), *this);
    }
    cls_ = nullptr;
    field_.clear();
  }

  static SceneObject* find_in(const std::vector<std::pair<std::string, SceneObject*>>& roots, std::string_view path) {
    std::size_t slash = path.find('/');
    // Without a slash, substr(0, npos) is the whole path, so a bare root name works as well.
    std::string_view head = path.substr(0, slash);
    for (const auto& [name, r] : roots)
      if (name == head) return slash == std::string_view::npos ? r : r->find_descendant(path.substr(slash + 1));
    return nullptr;
  }

  SceneObject* resolve(std::string_view path, const Scope& scope, SceneObject& owner) {
    if (!path.empty() && path.front() == '@') {
      // Goes from the file's own scope outwards, so a template can refer to an id of the scene
      // that uses it, but the scene can't reach ids declared inside the template.
      for (const Scope* s = &scope; s; s = s->outer)
        if (auto it = s->ids.find(path.substr(1)); it != s->ids.end()) return it->second;
      return nullptr;
    }
    if (path == "." || path.starts_with("./") || path.starts_with("..")) {
      SceneObject* cur = &owner;
      // Walks one part at a time. From an owner "Tractor/Arrow", "../Wheel" goes up to Tractor and
      // then down to its child Wheel. A step that finds nothing makes cur null, which ends the
      // loop and is returned as not found.
      while (cur && !path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        if (part == "..") cur = cur->parent();
        else if (part != "." && !part.empty()) cur = cur->find_child(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
      }
      return cur;
    }
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // Roots of the file come first, then those of the files that use it. The live world is asked
    // last, so an object already there can't take the place of one with the same path in the file.
    for (const Scope* s = &scope; s; s = s->outer)
      if (SceneObject* o = find_in(s->roots, path)) return o;
    return world_.find_path(path);
  }

  World& world_;
  std::string label_;
  const std::string* file_;        // the file being read: the label, or a template it uses
  std::deque<std::string> files_;  // the names of used templates, as errors show them
  ContentLibrary* library_;
  // A deque, like files_, because pending references and built components keep pointers to the
  // elements, and growing at the end doesn't move them as it would in a vector.
  std::deque<Scope> scopes_;
  std::vector<PendingRef> pending_;
  std::vector<std::pair<Behaviour*, const std::string*>> built_;  // and the file each is written in
  std::vector<std::string> errors_;
  // Templates open around the object being built.
  int depth_ = 0;
  // The field being loaded.
  SceneObject* obj_ = nullptr;
  const std::string* cls_ = nullptr;
  std::string field_;
  const char* field_cstr_ = nullptr;
  const Scope* scope_ = nullptr;
  std::vector<std::string> segments_;
};

}  // namespace

namespace {

// Where the parser is in the document, as a JSON pointer ("/objects/2/children/0"):
// the members and elements it has started and not finished.
class JsonPosition {
 public:
  // Follows the parser's callbacks with one frame for each open object or array. It returns true
  // each time so that the parser keeps every value.
  bool on_event(json::parse_event_t event, const json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start: frames_.push_back({false, 0, {}, false}); break;
      case json::parse_event_t::array_start: frames_.push_back({true, 0, {}, false}); break;
      case json::parse_event_t::key:
        frames_.back().key = parsed.get<std::string>();
        frames_.back().pending = true;
        break;
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        // A closed container is itself a finished value of the one around it, so its frame must go
        // before the parent is updated.
        frames_.pop_back();
        finished_value();
        break;
      case json::parse_event_t::value: finished_value(); break;
    }
    return true;
  }

  // In {"objects": [{"name": "A"}, {"position": [1, 2, x]}]} the parser fails at x with four
  // frames open, and the result is "/objects/1/position". The innermost array adds no index of its
  // own, since its element isn't an open container.
  std::string pointer() const {
    std::string p;
    for (std::size_t i = 0; i < frames_.size(); ++i) {
      const Frame& f = frames_[i];
      bool inner = i + 1 < frames_.size();  // a member or element being read is a container
      if (f.array && inner) p += "/" + std::to_string(f.index);
      else if (!f.array && (inner || f.pending)) p += "/" + escaped(f.key);
    }
    return p;
  }

 private:
  struct Frame {
    bool array;
    std::size_t index;  // elements finished
    std::string key;    // the member being read, when pending
    bool pending;
  };
  void finished_value() {
    // The top-level value has no parent to update.
    if (frames_.empty()) return;
    // The count of finished elements is also the index of the next one: after the first object of
    // an array ends, index is 1 while the second is read.
    if (frames_.back().array) ++frames_.back().index;
    else frames_.back().pending = false;
  }
  static std::string escaped(const std::string& key) {
    std::string out;
    for (char ch : key) {
      // JSON pointers use "/" as separator and "~" as escape mark, so a key "a/b" is written
      // "a~1b".
      if (ch == '~') out += "~0";
      else if (ch == '/') out += "~1";
      else out += ch;
    }
    return out;
  }
  std::vector<Frame> frames_;
};

}  // namespace

std::shared_ptr<const json> parse_scene_text(std::string_view text, const std::string& label) {
  JsonPosition position;
  try {
    // The common case parses without bookkeeping; only a file that fails is read
    // again, keeping track of where the parser is, to name the member at fault.
    return std::make_shared<const json>(json::parse(text.begin(), text.end()));
  } catch (const json::exception& first) {  // a parse error, or a number too large (out of range)
    // The second parse is run only for its callbacks. When it throws, position still holds the
    // frames that were open at the fault, and the message comes from the first exception.
    try {
      json again = json::parse(text.begin(), text.end(), [&](int, json::parse_event_t event, json& parsed) {
        return position.on_event(event, parsed);
      });
    } catch (const json::exception&) {  // the same fault, now with its place
    }
    std::string what = first.what();
    // Cuts the library's "[json.exception...] " tag from the front, leaving text that begins with
    // "parse error at line".
    if (auto p = what.find("] "); what.rfind("[json.exception.", 0) == 0 && p != std::string::npos)
      what = what.substr(p + 2);
    // "parse error at line 3, column 7: ..." names the place; the pointer names the member it is in.
    std::string pointer = position.pointer();
    std::string in = ", in " + (pointer.empty() ? std::string("the top level") : pointer);
    if (auto colon = what.find(": "); colon != std::string::npos) what.insert(colon, in);
    else what += in;
    log_line("SCENE: [" + label + "] not valid JSON: " + what);
    return nullptr;
  }
}

// ---- building ----

bool build_scene(World& world, const json& doc, const std::string& label, ContentLibrary* library,
                 std::vector<SceneObject*>& roots_out, bool warn_unset_required) {
  // The builder lives only for this call, and with it the scopes and ids: once the call returns,
  // the file's ids can't be looked up any more.
  Builder b(world, label, library);
  Scope& scope = b.new_scope(nullptr);
  std::vector<SceneObject*> roots;
  b.build_document(doc, scope, nullptr, roots);
  // finish must run even when build_document stopped early, because it is what logs the collected
  // errors.
  if (!b.finish()) {
    for (SceneObject* r : roots) world.discard_dormant(*r);
    return false;
  }
  if (warn_unset_required) b.warn_unset_required();
  // Appends to what the caller already has, and only on success. The objects are still dormant, so
  // awakening them is left to the caller.
  roots_out.insert(roots_out.end(), roots.begin(), roots.end());
  return true;
}

bool load_scene_text(World& world, std::string_view json_text, const std::string& label, ContentLibrary* library) {
  auto doc = parse_scene_text(json_text, label);
  if (!doc) return false;
  std::vector<SceneObject*> roots;
  if (!build_scene(world, *doc, label, library, roots)) return false;
  world.awaken(roots);
  return true;
}

// Builds a fresh copy from the parsed document on each call. The template's name serves as the
// label in messages, and `library` supplies the templates it uses in turn.
SceneObject* instantiate(World& world, const TemplateRef& tmpl, Vec3 position, Quat rotation, SceneObject* parent,
                         ContentLibrary* library) {
  if (!tmpl) {
    log_error("SCENE", "can't copy an empty template" + (tmpl.name.empty() ? std::string() : " '" + tmpl.name + "'"));
    return nullptr;
  }
  std::vector<SceneObject*> roots;
  if (!build_scene(world, *tmpl.doc, tmpl.name, library, roots)) return nullptr;
  // The build succeeded, so build_scene has removed nothing, and the unwanted roots must be
  // discarded here.
  if (roots.size() != 1) {
    log_line("SCENE: [" + tmpl.name + "] a template must hold exactly one object");
    for (SceneObject* r : roots) world.discard_dormant(*r);
    return nullptr;
  }
  SceneObject* root = roots.front();
  // The pose is set before the parent is attached, and awakening comes last, when the copy already
  // has both.
  root->transform().set_position(position);
  root->transform().set_rotation(rotation);
  if (parent) root->transform().set_parent(parent, true);
  world.awaken(*root);
  return root;
}

}  // namespace furrow
