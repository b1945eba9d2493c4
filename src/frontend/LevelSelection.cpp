/*
 * Shows how far the player has come and starts the chosen level. On start the panel reads coins,
 * vehicle and unlock count from the prefs and locks the buttons above that count. A level click
 * stores its number and loads the gameplay scene in the background, while Play covers the screen
 * and requests the scene. The delayed panel switches are named by strings, so renaming showNext,
 * ShowNext or disableblackScreen means changing those strings too.
 */
#include "frontend/LevelSelection.h"

#include "ads/TovaloSdk.h"
#include "frontend/PanelTransitions.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/scene/SceneRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Widgets.h"
#include "progress/SavedKeys.h"

namespace furrow {

void LevelSelection::reflect(Reflector<LevelSelection>& r) {
  using L = LevelSelection;
  r.field("Next", &L::Next)
      .field("Back", &L::Back)
      .field("current", &L::current)
      .field("BlackScreen", &L::BlackScreen)
      .field("Locks", &L::Locks)
      .field("VehicalSelected", &L::VehicalSelected)
      .field("PlayerScore", &L::PlayerScore)
      .field("PlayerCoins", &L::PlayerCoins)
      .operation("OnClickLevel", &L::OnClickLevel)
      .operation("OnClickPlay", &L::OnClickPlay)
      .operation("OnClickBack", &L::OnClickBack)
      .operation("showNext", &L::showNext)
      .operation("ShowNext", &L::ShowNext)
      .operation("disableblackScreen", &L::disableblackScreen);
}
FURROW_IMPLEMENT(LevelSelection)

void LevelSelection::check_loaded(const std::function<void(const std::string&)>& error) const {
  if (Locks.size() != kLocks)
    error("Locks needs " + std::to_string(kLocks) + " entries, one per level from 1 to 14, and has " +
          std::to_string(Locks.size()));
}

void LevelSelection::on_start() {
  if (TovaloSdk* sdk = TovaloSdk::Instance()) sdk->HideBanner();
  PrefStore& prefs = world().prefs();
  PlayerCoins = prefs.get_int(progress::kPlayerCoin);
  // The field counts one higher than the stored number: a stored 0 becomes 1.
  VehicalSelected = prefs.get_int(progress::kSV) + 1;
  int lock = prefs.get_int(progress::kLock);
  log_line(std::to_string(lock));
  mark_locked_levels(lock);
}

// Works down from the last level. With lock 3, i runs from 13 to 3, so levels 4 to 14 are locked
// and levels 1 to 3 stay as the scene has them.
void LevelSelection::mark_locked_levels(int lock) {
  if (lock > kLocks - 1) return;  // every level is open
  // A lock below 0 never comes from the game; it locks what 0 locks.
  for (int i = kLocks - 1; i >= std::max(lock, 0); --i) {
    SceneObject& icon = *frontend::entry(Locks, i, "Locks");
    icon.set_active(true);
    // The button is looked up on the icon's direct parent, so an icon nested deeper is reported
    // and its level keeps reacting; the loop still locks the rest.
    Button* button = icon.parent() ? icon.parent()->get_component<Button>() : nullptr;
    if (!button) {
      log_error("GAME", "LevelSelection: the lock icon '" + icon.path() + "' sits on no level button");
      continue;
    }
    button->set_enabled(false);
  }
}

void LevelSelection::on_enable() { frontend::uncover(*this, BlackScreen); }
void LevelSelection::on_disable() { frontend::uncover(*this, BlackScreen); }

// The level buttons are where a level starts, so they ask for the navigation ad
// as the Play button does.
void LevelSelection::OnClickLevel(int levelNo) {
  // Stored before the load starts, so the chosen level is in the prefs by the time gameplay can
  // run.
  world().prefs().set_int(progress::kSM, levelNo);
  Next->set_active(true);
  if (TovaloSdk* sdk = TovaloSdk::Instance()) sdk->ShowSequence(1);
  if (SceneRegistry* scenes = world().service<SceneRegistry>()) scenes->load_in_background(world(), "gameplay");
  else log_error("SCENE", "no scene registry: can't load 'gameplay'");
}

void LevelSelection::OnClickPlay() {
  frontend::cover(BlackScreen);
  call_later("showNext", 0.2f);
  if (TovaloSdk* sdk = TovaloSdk::Instance()) sdk->ShowSequence(1);
  world().request_scene({"gameplay", -1});
}

void LevelSelection::OnClickBack() {
  // The cover is opaque after 0.1 s and the switch comes at 0.2 s, so the panels change behind
  // black.
  frontend::cover(BlackScreen);
  call_later("ShowNext", 0.2f);
}

// These two names differ only in the case of the first letter, yet lead in opposite directions.
void LevelSelection::showNext() { frontend::go_forward(Next, current, Back); }
void LevelSelection::ShowNext() { frontend::go_back(Next, current, Back); }

void LevelSelection::disableblackScreen() { BlackScreen->set_active(false); }

}  // namespace furrow
