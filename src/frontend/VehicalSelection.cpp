/*
 * Keeps one index, vehicalNumber, that decides which model is shown, which price is asked and
 * which choice is saved. The arrow handlers move it through step_to, which swaps the models and
 * redraws bars, price and lock state from the saved ownership. A purchase sets the same lock and
 * price widgets itself, for the vehicle already on show. Play and Back first cover the panel, then
 * change panels 0.2 s later through a call made by name.
 */
#include "frontend/VehicalSelection.h"

#include "frontend/PanelTransitions.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Widgets.h"
#include "progress/SavedKeys.h"

namespace furrow {

using frontend::entry;

void VehicalSelection::reflect(Reflector<VehicalSelection>& r) {
  using V = VehicalSelection;
  r.field("vehicalName", &V::vehicalName)
      .field("Vehicels", &V::Vehicels)
      .field("power", &V::power)
      .field("speed", &V::speed)
      .field("acceleration", &V::acceleration)
      .field("handling", &V::handling)
      .field("PLayerCoins", &V::PLayerCoins)
      .field("PriceText", &V::PriceText)
      .field("Next", &V::Next)
      .field("Back", &V::Back)
      .field("current", &V::current)
      .field("INSUFFIECIENT", &V::INSUFFIECIENT)
      .field("BuyImage", &V::BuyImage)
      .field("BlackScreen", &V::BlackScreen)
      .field("Lock", &V::Lock)
      .field("Unlocked", &V::Unlocked)
      .field("PlayBtn", &V::PlayBtn)
      .field("BuyBtn", &V::BuyBtn)
      .field("vehicalNumber", &V::vehicalNumber)
      .field("playercoins", &V::playercoins)
      .field("Vpower", &V::Vpower)
      .field("Vspeed", &V::Vspeed)
      .field("Vacceleration", &V::Vacceleration)
      .field("Vhandling", &V::Vhandling)
      .field("VP", &V::VP)
      .field("gameID", &V::gameID)
      .operation("OnClickRight", &V::OnClickRight)
      .operation("OnClickLeft", &V::OnClickLeft)
      .operation("OnClickUnLock", &V::OnClickUnLock)
      .operation("OnClickInClose", &V::OnClickInClose)
      .operation("OnClickPlay", &V::OnClickPlay)
      .operation("OnClickBack", &V::OnClickBack)
      .operation("OnClickNext", &V::OnClickNext)
      .operation("showNext", &V::showNext)
      .operation("ShowNext", &V::ShowNext)
      .operation("disableblackScreen", &V::disableblackScreen)
      .operation("ShowRewardedVideoAdd", &V::ShowRewardedVideoAdd)
      .operation("ShowAd", &V::ShowAd);
}
FURROW_IMPLEMENT(VehicalSelection)

void VehicalSelection::check_loaded(const std::function<void(const std::string&)>& error) const {
  // All these lists are read with the same index, 0 to 6, so a list of any other length is
  // reported by name with its actual size.
  auto need = [&](const char* name, std::size_t size) {
    if (size != kVehicles)
      error(std::string(name) + " needs " + std::to_string(kVehicles) + " entries, one per vehicle, and has " +
            std::to_string(size));
  };
  need("Vehicels", Vehicels.size());
  need("Vpower", Vpower.size());
  need("Vspeed", Vspeed.size());
  need("Vacceleration", Vacceleration.size());
  need("Vhandling", Vhandling.size());
  need("VP", VP.size());
}

void VehicalSelection::on_enable() {
  frontend::uncover(*this, BlackScreen);
  // Reloaded at each enable, so coins earned or spent elsewhere since the last visit show up here.
  playercoins = world().prefs().get_int(progress::kPlayerCoin);
  show_coins();
}

void VehicalSelection::on_start() {
  // Only the bars are set here; price, lock and buttons keep their scene state until step_to first
  // runs. The loop starts at 1 because model 0 matches the default vehicalNumber and stays
  // visible.
  tween_bars(vehicalNumber);
  for (int i = 1; i < kVehicles; ++i) entry(Vehicels, i, "Vehicels")->set_active(false);
}

void VehicalSelection::OnClickRight() {
  // The ends do not wrap: from 5 the step goes to 6, and at 6 a press does nothing.
  if (vehicalNumber >= 0 && vehicalNumber <= kVehicles - 2) step_to(vehicalNumber + 1);
}

void VehicalSelection::OnClickLeft() {
  if (vehicalNumber >= 1 && vehicalNumber <= kVehicles - 1) step_to(vehicalNumber - 1);
}

void VehicalSelection::step_to(int n) {
  // The old model must be hidden before vehicalNumber changes, since that index is the only record
  // of which model is showing.
  entry(Vehicels, vehicalNumber, "Vehicels")->set_active(false);
  vehicalNumber = n;
  entry(Vehicels, n, "Vehicels")->set_active(true);

  tween_bars(n);
  PriceText->set_text(std::to_string(entry(VP, n, "VP")));
  // Any non-zero saved value counts as owned, and ownership is read afresh at each step, so a
  // vehicle bought earlier in the visit comes up unlocked.
  bool owned = world().prefs().get_int(progress::vehicle_bought_key(n)) != 0;
  Lock->set_active(!owned);
  Unlocked->set_active(!owned);
  BuyImage->set_active(!owned);
  PriceText->set_enabled(!owned);  // hidden, its text kept
  PlayBtn->set_active(owned);
  BuyBtn->set_active(!owned);
}

void VehicalSelection::tween_bars(int n) {
  tween_scale_x(*power, entry(Vpower, n, "Vpower"), 0.2f);
  tween_scale_x(*speed, entry(Vspeed, n, "Vspeed"), 0.2f);
  tween_scale_x(*acceleration, entry(Vacceleration, n, "Vacceleration"), 0.2f);
  tween_scale_x(*handling, entry(Vhandling, n, "Vhandling"), 0.2f);
}

void VehicalSelection::show_coins() { PLayerCoins->set_text(std::to_string(playercoins)); }

void VehicalSelection::OnClickUnLock() {
  int price = entry(VP, vehicalNumber, "VP");
  // The working balance decides, not the store: two purchases in one visit both count.
  if (!progress::buy_vehicle(world().prefs(), vehicalNumber, price, playercoins)) {
    // A refused purchase leaves the lock, the price and the Buy button as they are, so the player
    // can close the notice and browse on.
    INSUFFIECIENT->set_active(true);
    return;
  }
  show_coins();
  Lock->set_active(false);
  Unlocked->set_active(false);
  BuyBtn->set_active(false);
  PlayBtn->set_active(true);
  // A bought vehicle has no price any more: the badge goes with the Buy button.
  BuyImage->set_active(false);
  PriceText->set_enabled(false);
}

void VehicalSelection::OnClickInClose() { INSUFFIECIENT->set_active(false); }

void VehicalSelection::OnClickPlay() {
  frontend::cover(BlackScreen);
  // Only Play writes SV; browsing or going back leaves the earlier choice in place. The bus route
  // later uses this number as an index into its own Bus list, so the order of Vehicels matters
  // there too.
  world().prefs().set_int(progress::kSV, vehicalNumber);
  // The name is case-sensitive: "showNext" goes forward to the level selection, while "ShowNext"
  // in OnClickBack returns to the main menu.
  call_later("showNext", 0.2f);
}

void VehicalSelection::OnClickBack() {
  frontend::cover(BlackScreen);
  call_later("ShowNext", 0.2f);
}

void VehicalSelection::showNext() { frontend::go_forward(Next, current, Back); }
void VehicalSelection::ShowNext() { frontend::go_back(Next, current, Back); }

void VehicalSelection::disableblackScreen() { BlackScreen->set_active(false); }

}  // namespace furrow
