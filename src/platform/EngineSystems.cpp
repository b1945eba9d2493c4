/*
 * Creates the engine's systems and the world they serve, connects them, and takes them down in a
 * set order. Everything is constructed before the first attach, so each system is given a complete
 * world.
 */
#include "platform/EngineSystems.h"

#include "platform/scene/SceneRegistry.h"

namespace furrow {

EngineSystems::EngineSystems(App& app, PrefStore* prefs, SceneRegistry* scenes, AdFill ad_fill)
    : input_(std::make_unique<Input>()),
      gamepad_(std::make_unique<Gamepad>()),
      physics_(std::make_unique<PhysicsWorld>()),
      vehicles_(std::make_unique<VehicleSystem>()),
      audio_(std::make_unique<AudioSystem>()),
      net_(std::make_unique<NetSystem>()),
      ad_clients_(std::make_unique<AdClients>(std::move(ad_fill))),
      tweens_(std::make_unique<TweenSystem>()),
      ui_(std::make_unique<UiSystem>()),
      world_(std::make_unique<World>()) {
  // The app and preferences are set first, so they are in place when the systems attach.
  world_->set_app(&app);
  world_->set_prefs(prefs);
  input_->attach(*world_);
  gamepad_->attach(*world_);
  physics_->attach(*world_);
  vehicles_->attach(*world_);
  audio_->attach(*world_);
  net_->install(*world_);
  // The scene registry is optional and owned by the caller, so the destructor does not release it.
  if (scenes) scenes->attach(*world_);
  ad_clients_->attach(*world_);
  tweens_->attach(*world_);
  ui_->attach(*world_);
}

EngineSystems::~EngineSystems() {
  // The world first: its objects' last hooks still find every system.
  world_.reset();
  // The systems go in the reverse of the order in which they were attached.
  ui_.reset();
  tweens_.reset();
  ad_clients_.reset();
  net_.reset();
  audio_.reset();
  vehicles_.reset();
  physics_.reset();
  gamepad_.reset();
  input_.reset();
}

}  // namespace furrow
