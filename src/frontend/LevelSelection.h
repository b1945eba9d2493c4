// The level ladder: one button per level, lock icons over the levels not yet
// unlocked (whose buttons stop reacting), and the start of the chosen level.
#pragma once

#include <vector>

#include "platform/core/Behaviour.h"

namespace furrow {

class Text;

class LevelSelection : public Behaviour {
  FURROW_BEHAVIOUR(LevelSelection)

 public:
  static constexpr int kLocks = 14;  // levels 1 to 14; level 0 is always open

  ObjectRef Next;  // the loading screen
  ObjectRef Back;  // the vehicle selection
  ObjectRef current;
  ObjectRef BlackScreen;
  std::vector<ObjectRef> Locks;  // entry i: the lock icon on the button of level i + 1
  int VehicalSelected = 0;
  Ref<Text> PlayerScore;
  int PlayerCoins = 0;

  void OnClickLevel(int levelNo);
  void OnClickPlay();
  void OnClickBack();
  void showNext();
  void ShowNext();
  void disableblackScreen();

  void check_loaded(const std::function<void(const std::string&)>& error) const override;

 protected:
  void on_start() override;
  void on_enable() override;
  void on_disable() override;

 private:
  void mark_locked_levels(int lock);
};

}  // namespace furrow
