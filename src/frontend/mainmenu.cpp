/*
 * Does the menu's start-up work and routes its buttons. on_enable runs at each showing, while
 * on_start runs once and seeds the saved defaults before it reads the sound switch. Play covers
 * the screen and swaps panels after a short delay; the exit and settings dialogs zoom in instead.
 * Ad-manager calls are skipped when TovaloSdk has no instance.
 */
#include "frontend/mainmenu.h"

#include "ads/TovaloSdk.h"
#include "frontend/PanelTransitions.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/tween/Tween.h"
#include "progress/SavedKeys.h"

namespace furrow {

void mainmenu::reflect(Reflector<mainmenu>& r) {
  // MainMenu, VehicalSelection and BlackScreen are dereferenced below without a null check, which
  // is why they have to be marked Required.
  r.field("MainMenu", &mainmenu::MainMenu, Required)
      .field("VehicalSelection", &mainmenu::VehicalSelection, Required)
      .field("Exit", &mainmenu::Exit, Required)
      .field("BlackScreen", &mainmenu::BlackScreen, Required)
      .field("play", &mainmenu::play)
      .field("rateus", &mainmenu::rateus)
      .field("moregames", &mainmenu::moregames)
      .field("Setting", &mainmenu::Setting, Required)
      .field("FacebookLink", &mainmenu::FacebookLink)
      .operation("OnClickPlay", &mainmenu::OnClickPlay)
      .operation("ShowNext", &mainmenu::ShowNext)
      .operation("OnCLickExit", &mainmenu::OnCLickExit)
      .operation("OnClickYes", &mainmenu::OnClickYes)
      .operation("OnClickNo", &mainmenu::OnClickNo)
      .operation("OnCLickRateUs", &mainmenu::OnCLickRateUs)
      .operation("OnClickMoreGames", &mainmenu::OnClickMoreGames)
      .operation("OnClickFacebookIcon", &mainmenu::OnClickFacebookIcon)
      .operation("OnClickSetting", &mainmenu::OnClickSetting)
      .operation("disableblackScreen", &mainmenu::disableblackScreen);
}
FURROW_IMPLEMENT(mainmenu)

void mainmenu::on_enable() {
  frontend::uncover(*this, BlackScreen);
  // The level ladder hides the banner; coming back to the menu from it brings the
  // banner back (the first showing is start-up's, once the defaults are seeded).
  if (started())
    if (TovaloSdk* sdk = TovaloSdk::Instance()) sdk->ShowBanner();
}

void mainmenu::on_start() {
  // The bus route's panels slow time to 0.0001 and its main-menu button does not restore it, so
  // normal speed is set again here.
  world().set_time_scale(1.0f);
  MainMenu->set_active(true);
  VehicalSelection->set_active(false);
  // Before anything else of the menu reads a key.
  PrefStore& prefs = world().prefs();
  progress::seed_defaults(prefs);
  progress::apply_sound(world(), prefs.get_int(progress::kSound));
  if (TovaloSdk* sdk = TovaloSdk::Instance()) sdk->ShowBanner();
}

void mainmenu::on_gui() {
  if (TovaloSdk* sdk = TovaloSdk::Instance()) sdk->ShowSplashAd();
}

// The overlay shows while it fades in, and takes every tap until the next panel is up.
void mainmenu::OnClickPlay() {
  frontend::cover(BlackScreen);
  // ShowNext is called by its registered name, so renaming the method means changing this string
  // and the one in reflect as well.
  call_later("ShowNext", 0.2f);
}

void mainmenu::ShowNext() {
  MainMenu->set_active(false);
  VehicalSelection->set_active(true);
}

// Opens the confirmation only; the application quits from OnClickYes.
void mainmenu::OnCLickExit() { frontend::zoom_in(Exit); }

void mainmenu::OnClickYes() { world().app().quit(); }

void mainmenu::OnClickNo() { frontend::zoom_out(*this, Exit); }

void mainmenu::OnCLickRateUs() {
  if (TovaloSdk* sdk = TovaloSdk::Instance()) sdk->RateUs();
}

void mainmenu::OnClickMoreGames() {
  if (TovaloSdk* sdk = TovaloSdk::Instance()) sdk->MoreFun();
}

void mainmenu::OnClickFacebookIcon() { world().app().open_url(FacebookLink); }

void mainmenu::OnClickSetting() { frontend::zoom_in(Setting); }

void mainmenu::disableblackScreen() { BlackScreen->set_active(false); }

}  // namespace furrow
