// The minimap overlay: the controller centres on the player's transform; each
// object that shows on the map carries a marker whose active flag says whether it shows.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/render/Renderers.h"

namespace furrow {

class MinimapController : public Behaviour {
  FURROW_BEHAVIOUR(MinimapController)

 public:
  ObjectRef player;      // the transform the map centres on
  float range = 120.0f;  // world units shown across the map
  void set_player(SceneObject* p) { player = ObjectRef(p); }
};

class MinimapMarker : public Behaviour {
  FURROW_BEHAVIOUR(MinimapMarker)

 public:
  bool marker_active = true;  // "switch off the marker" sets this to false
  Colour colour{1, 0.8f, 0, 1};
  void set_marker_active(bool a) { marker_active = a; }
};

}  // namespace furrow
