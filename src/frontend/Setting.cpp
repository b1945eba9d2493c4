/*
 * Keeps the sound and steering choices in step between the prefs, the running game and the widgets
 * that show them. At start the stored sound state goes through the same handlers as a click, which
 * also writes it back. Steering clicks meet in steer, which sets the flags, stores the mode and
 * updates the highlight.
 */
#include "frontend/Setting.h"

#include "frontend/PanelTransitions.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/vehicle/Vehicle.h"
#include "progress/SavedKeys.h"

namespace furrow {

void Setting::reflect(Reflector<Setting>& r) {
  // The two sound objects are Required because their handlers use them without a test, whereas
  // highlight skips looks that are not set.
  r.field("SoundOn", &Setting::SoundOn, Required)
      .field("SoundOf", &Setting::SoundOf, Required)
      .field("WhiteButtons", &Setting::WhiteButtons)
      .field("GreenButtons", &Setting::GreenButtons)
      .field("WhiteTilt", &Setting::WhiteTilt)
      .field("GreenTilt", &Setting::GreenTilt)
      .field("WhiteSterring", &Setting::WhiteSterring)
      .field("GreenSterring", &Setting::GreenSterring)
      .operation("OnClickSoundOn", &Setting::OnClickSoundOn)
      .operation("OnClickSoundOf", &Setting::OnClickSoundOf)
      .operation("OnclickSterring", &Setting::OnclickSterring)
      .operation("OnclickTilt", &Setting::OnclickTilt)
      .operation("OnclickButtons", &Setting::OnclickButtons)
      .operation("OnclickCloseSetting", &Setting::OnclickCloseSetting);
}
FURROW_IMPLEMENT(Setting)

void Setting::on_start() {
  // Shows the stored state and applies it again; anything but 0 counts as off.
  if (world().prefs().get_int(progress::kSound) != 0) OnClickSoundOf();
  else OnClickSoundOn();
  // The saved steering mode (an unknown one leaves the mode in effect), shown highlighted.
  progress::apply_control(world().prefs().get_int(progress::kControl));
  // Asks for the mode in effect, since an unknown stored number would match no row and leave every
  // look white.
  highlight(progress::steering_mode());
}

void Setting::highlight(int mode) {
  // The row number is the mode number that steer stores: 0 buttons, 1 tilt, 2 wheel. Reordering
  // the rows would highlight the wrong choice.
  const ObjectRef* looks[3][2] = {
      {&WhiteButtons, &GreenButtons}, {&WhiteTilt, &GreenTilt}, {&WhiteSterring, &GreenSterring}};
  for (int m = 0; m < 3; ++m) {
    // A look the scene does not set is left out.
    if (SceneObject* white = looks[m][0]->get()) white->set_active(m != mode);
    if (SceneObject* green = looks[m][1]->get()) green->set_active(m == mode);
  }
}

// Shows the object for the opposite choice: with sound on, SoundOf is visible and SoundOn hidden.
// The stored value is 0 for on and 1 for off.
void Setting::OnClickSoundOn() {
  SoundOf->set_active(true);
  SoundOn->set_active(false);
  world().prefs().set_int(progress::kSound, 0);
  world().set_master_volume(1.0f);
}

void Setting::OnClickSoundOf() {
  SoundOf->set_active(false);
  SoundOn->set_active(true);
  world().prefs().set_int(progress::kSound, 1);
  world().set_master_volume(0.0f);
}

// The flags and control must describe the same mode; both flags false means buttons.
void Setting::steer(bool wheel, bool tilt, int control) {
  SteeringFlags::steering_wheel = wheel;
  SteeringFlags::accelerometer = tilt;
  world().prefs().set_int(progress::kControl, control);
  highlight(control);
}

void Setting::OnclickSterring() { steer(true, false, 2); }
void Setting::OnclickTilt() { steer(false, true, 1); }
void Setting::OnclickButtons() { steer(false, false, 0); }

void Setting::OnclickCloseSetting(ObjectRef Target) { frontend::zoom_out(*this, Target); }

}  // namespace furrow
