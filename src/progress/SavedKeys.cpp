/*
 * Moves settings, progress and coins between a PrefStore and the running game. Seeding fills only
 * the keys that are missing, the settings functions push stored numbers into the master volume and
 * the two static steering flags, and the progress functions write back through the store they are
 * given. No balance or level is kept here.
 */
#include "progress/SavedKeys.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow::progress {

std::string vehicle_bought_key(int n) { return "V" + std::to_string(n) + "L"; }
std::string vehicle_m_key(int n) { return "V" + std::to_string(n) + "M"; }

const std::vector<SeedEntry>& seeding_list() {
  // Built once, on the first call; later calls return the same list.
  static const std::vector<SeedEntry> list = [] {
    std::vector<SeedEntry> l;
    l.push_back({kPlayerCoin, 100});
    l.push_back({vehicle_m_key(1), 1});
    for (int n = 2; n <= 7; ++n) l.push_back({vehicle_m_key(n), 0});
    l.push_back({kLock, 0});
    l.push_back({vehicle_bought_key(0), 1});
    for (int n = 1; n <= 7; ++n) l.push_back({vehicle_bought_key(n), 0});
    l.push_back({kSM, 0});
    l.push_back({kSV, 0});
    l.push_back({kControl, 0});
    l.push_back({kSound, 0});
    l.push_back({kRouteStop, 0});
    return l;
  }();
  return list;
}

void seed_defaults(PrefStore& prefs) {
  for (const SeedEntry& e : seeding_list())
    if (!prefs.has_key(e.key)) prefs.set_int(e.key, e.value);
}

void apply_sound(World& world, int sound) {
  if (sound == 0) world.set_master_volume(1.0f);
  else if (sound == 1) world.set_master_volume(0.0f);
}

bool apply_control(int control) {
  // Checked before either flag is touched, so a value such as 3 leaves the current mode in force.
  if (control < 0 || control > 2) return false;
  // The wheel flag first, then tilt, as the settings panel sets them.
  SteeringFlags::steering_wheel = control == 2;
  SteeringFlags::accelerometer = control == 1;
  return true;
}

int steering_mode() { return SteeringFlags::steering_wheel ? 2 : SteeringFlags::accelerometer ? 1 : 0; }

void apply_saved_settings(World& world, PrefStore& prefs) {
  apply_sound(world, prefs.get_int(kSound));
  apply_control(prefs.get_int(kControl));
}

void raise_lock(PrefStore& prefs, int completed) {
  // With lock at 5, completing level 2 offers 3 and changes nothing, while completing level 5
  // raises it to 6.
  if (prefs.get_int(kLock) < completed + 1) prefs.set_int(kLock, completed + 1);
}

void add_coins(PrefStore& prefs, int amount) {
  // Summed in 64 bits because two ints can overflow an int: 2147483647 + 10 is held at 2147483647.
  const std::int64_t sum = std::int64_t{prefs.get_int(kPlayerCoin)} + amount;
  prefs.set_int(kPlayerCoin, static_cast<int>(std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(),
                                                                       std::numeric_limits<int>::max())));
}

bool buy_vehicle(PrefStore& prefs, int n, int price, int& balance) {
  if (balance < price) return false;
  // The caller's balance drops too, so it equals the saved coins afterwards. A price equal to the
  // balance is accepted and leaves 0.
  balance -= price;
  prefs.set_int(vehicle_bought_key(n), 1);
  prefs.set_int(kPlayerCoin, balance);
  return true;
}

}  // namespace furrow::progress
