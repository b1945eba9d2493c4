// The main menu: restores play speed, seeds the saved defaults, applies the
// sound switch and shows the banner when the menu scene starts; leads to the
// vehicle selection, the settings and the exit dialog, and hands rating, more
// games and the social page to the outside world.
#pragma once

#include <string>

#include "platform/core/Behaviour.h"

namespace furrow {

class mainmenu : public Behaviour {
  FURROW_BEHAVIOUR(mainmenu)

 public:
  ObjectRef MainMenu;
  ObjectRef VehicalSelection;
  ObjectRef Exit;         // its first child is the dialog that zooms
  ObjectRef BlackScreen;  // the fade overlay
  ObjectRef play;
  ObjectRef rateus;
  ObjectRef moregames;
  ObjectRef Setting;  // its first child is the dialog that zooms
  // The maker's social-media page.
  std::string FacebookLink = "https://www.facebook.com/";

  void OnClickPlay();
  void ShowNext();
  void OnCLickExit();
  void OnClickYes();
  void OnClickNo();
  void OnCLickRateUs();
  void OnClickMoreGames();
  void OnClickFacebookIcon();
  void OnClickSetting();
  void disableblackScreen();

 protected:
  void on_enable() override;
  void on_start() override;
  void on_gui() override;
};

}  // namespace furrow
