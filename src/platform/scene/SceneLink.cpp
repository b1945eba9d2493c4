/*
 * Turns a scene name held in data into a scene change. Reflection makes the name a loadable field
 * and load an operation. Loading checks only that the name isn't empty; the build order is
 * consulted when load runs.
 */
#include "platform/scene/SceneLink.h"

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/scene/SceneRegistry.h"

namespace furrow {

void SceneLink::reflect(Reflector<SceneLink>& r) {
  r.field("scene", &SceneLink::scene).operation("load", &SceneLink::load);
}
FURROW_IMPLEMENT(SceneLink)

void SceneLink::check_loaded(const std::function<void(const std::string&)>& error) const {
  if (scene.empty()) error("scene: needs the name of a scene of the build order");
}

void SceneLink::load() {
  // Only scenes of the build order: a link never opens a file by its name.
  SceneRegistry* scenes = world().service<SceneRegistry>();
  // A world without a registry also gives -1 and ends in the same error.
  int index = scenes ? scenes->index_of(scene) : -1;
  if (index < 0) {
    log_error("SCENE",
              "SceneLink '" + object().path() + "': no scene named '" + scene.substr(0, 200) + "' in the build order");
    return;
  }
  world().request_scene({scene, index});
}

}  // namespace furrow
