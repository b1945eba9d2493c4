// The settings panel: the sound switch (saved in Sound, applied to the master
// volume) and the steering mode (the vehicle package's two steering flags,
// recorded in Control). It opens with a zoom from the main menu and closes itself.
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
};

}  // namespace furrow
