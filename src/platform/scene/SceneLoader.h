// Scene and template files: JSON trees of objects with their components and
// fields. A file that fails to load reports every error (file, and the used
// template that holds it, object path, field, reason) and leaves nothing of
// itself in the world.
//
//   {"objects": [
//     {"name": "Tractor", "tag": "Player", "id": "tractor",
//      "position": [0, 0, 5], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//      "components": [{"class": "tractorCon", "Arrow": "Tractor/Arrow", "cam1": "@drive_cam"}],
//      "children": [{"name": "Arrow"}, {"use": "templates/checkpoint.json", "name": "CP1"}]}
//   ]}
//
// References: "Root/Child" from a root of the same file (then from the live
// scene), "@id" for a declared id, "./Child" and "../Sibling" from the owner.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Math.h"
#include "platform/core/Reflect.h"
#include "platform/scene/ContentLibrary.h"

namespace furrow {

class World;
class SceneObject;

// Parses JSON text; nullptr after logging "SCENE: [label] ..." with the line, the column and
// the member the fault is in (a JSON pointer, "/objects/2/children/0").
std::shared_ptr<const nlohmann::json> parse_scene_text(std::string_view text, const std::string& label);

// Builds the objects of a scene document dormant, with references resolved.
// Returns false (having logged every error and removed what it built) on any error. A scene that
// builds but leaves a field its class marks required without an object is kept, with a warning
// for each such field unless `warn_unset_required` is false (the content checker reports them itself).
bool build_scene(World& world, const nlohmann::json& doc, const std::string& label, ContentLibrary* library,
                 std::vector<SceneObject*>& roots_out, bool warn_unset_required = true);

// Builds a document into the world and awakens it at once (tests, tools).
bool load_scene_text(World& world, std::string_view json_text, const std::string& label = "inline",
                     ContentLibrary* library = nullptr);

// Copies a template into the live scene at a world pose, optionally under a parent.
SceneObject* instantiate(World& world, const TemplateRef& tmpl, Vec3 position, Quat rotation,
                         SceneObject* parent = nullptr, ContentLibrary* library = nullptr);

}  // namespace furrow
