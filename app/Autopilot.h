// The scripted-play autopilot: steers the current player vehicle with the
// on-screen driving buttons, or the current walker with the joystick axes,
// exactly as a player's inputs would.
#pragma once

#include "Script.h"

namespace furrow {

class SceneObject;
class World;

class PlayerAutopilot final : public Autopilot {
 public:
  float arrive_radius = 2.5f;  // metres, on the ground plane

  bool drive_to(Host& host, const std::string& path, double timeout, std::string& seen) override;
  bool walk_to(Host& host, const std::string& path, double timeout, std::string& seen) override;
};

// The vehicle the player drives now: an active, enabled vehicle controller with player control.
SceneObject* current_player_vehicle(World& world);
// The figure the joystick walks now: an active object with an enabled walker.
SceneObject* current_walker(World& world);

}  // namespace furrow
