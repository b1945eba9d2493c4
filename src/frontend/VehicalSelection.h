// The vehicle shop: browse the seven vehicles, compare their stat bars, buy
// one with coins, and on Play keep the choice in SV and go on to the level
// selection.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Behaviour.h"

namespace furrow {

class Text;

class VehicalSelection : public Behaviour {
  FURROW_BEHAVIOUR(VehicalSelection)

 public:
  static constexpr int kVehicles = 7;

  std::vector<std::string> vehicalName;
  std::vector<ObjectRef> Vehicels;  // one display model per vehicle
  ObjectRef power;                  // stat bars: their X scale shows the value
  ObjectRef speed;
  ObjectRef acceleration;
  ObjectRef handling;
  Ref<Text> PLayerCoins;
  Ref<Text> PriceText;
  ObjectRef Next;     // the level selection
  ObjectRef Back;     // the main menu
  ObjectRef current;  // this panel
  ObjectRef INSUFFIECIENT;
  ObjectRef BuyImage;
  ObjectRef BlackScreen;
  ObjectRef Lock;
  ObjectRef Unlocked;
  ObjectRef PlayBtn;
  ObjectRef BuyBtn;
  int vehicalNumber = 0;
  int playercoins = 0;  // working copy of the balance, read when the panel opens
  std::vector<float> Vpower;
  std::vector<float> Vspeed;
  std::vector<float> Vacceleration;
  std::vector<float> Vhandling;
  std::vector<int> VP;  // prices
  std::string gameID = "3620587";

  void OnClickRight();
  void OnClickLeft();
  void OnClickUnLock();
  void OnClickInClose();
  void OnClickPlay();
  void OnClickBack();
  void OnClickNext() {}
  void showNext();
  void ShowNext();
  void disableblackScreen();
  void ShowRewardedVideoAdd() {}
  void ShowAd(const std::string& /*zone*/) {}

  void check_loaded(const std::function<void(const std::string&)>& error) const override;

 protected:
  void on_enable() override;
  void on_start() override;

 private:
  void step_to(int n);
  void tween_bars(int n);
  void show_coins();
};

}  // namespace furrow
