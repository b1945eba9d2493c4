// The back key (Escape) of a scene: on release it presses the first of
// `buttons` that a player could press now (Resume before the pause button,
// a dialog's close before its panel's Back...). Where none can, the press
// belongs to `otherwise`, the object of the scene's own back-key handler (the
// main menu's exit ad), which is kept active only while no button can take it.
//
// NOTE: `otherwise` is switched at the start of this behaviour's frame update, so
// the object that carries it comes after this one in the scene, and its handler
// sees this frame's choice.
#pragma once

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/ui/Button.h"

namespace furrow {

class BackKey : public Behaviour {
  FURROW_BEHAVIOUR(BackKey)

 public:
  std::vector<Ref<Button>> buttons;  // in order of precedence
  ObjectRef otherwise;               // optional

 protected:
  void on_update() override;

 private:
  Button* first_pressable() const;
};

}  // namespace furrow
