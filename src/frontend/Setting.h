// The settings panel: the sound switch (saved in Sound, applied to the master
// volume) and the steering mode (the vehicle package's two steering flags,
// saved in Control and applied again at the next start), the chosen mode shown
// in its green look and the others in white. It opens with a zoom from the main
// menu and closes itself.
#pragma once

#include "platform/core/Behaviour.h"

namespace furrow {

class Setting : public Behaviour {
  FURROW_BEHAVIOUR(Setting)

 public:
  ObjectRef SoundOn;  // shown while the sound is off
  ObjectRef SoundOf;  // shown while the sound is on
  ObjectRef WhiteButtons;
  ObjectRef GreenButtons;
  ObjectRef WhiteTilt;
  ObjectRef GreenTilt;
  ObjectRef WhiteSterring;
  ObjectRef GreenSterring;

  void OnClickSoundOn();
  void OnClickSoundOf();
  void OnclickSterring();
  void OnclickTilt();
  void OnclickButtons();
  void OnclickCloseSetting(ObjectRef Target);

 protected:
  void on_start() override;

 private:
  void steer(bool wheel, bool tilt, int control);
  // Green look for `mode` (0 buttons, 1 tilt, 2 wheel), white for the others.
  void highlight(int mode);
};

}  // namespace furrow
