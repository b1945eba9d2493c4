// The one table of saved keys: names, the seeding list, and the rules that
// read and write them (sound, unlocking levels, buying a vehicle).
#pragma once

#include <string>
#include <vector>

namespace furrow {
class PrefStore;
class World;
}  // namespace furrow

namespace furrow::progress {

inline constexpr const char* kPlayerCoin = "PlayerCoin";
inline constexpr const char* kSV = "SV";
inline constexpr const char* kSM = "SM";
inline constexpr const char* kLock = "lock";
inline constexpr const char* kControl = "Control";
inline constexpr const char* kSound = "Sound";
inline constexpr const char* kPolicyAgreed = "PolicyAgreed";
// The bus route's place: the entry of the route to drive next. Kept apart from
// SM, which is the farm ladder's.
inline constexpr const char* kRouteStop = "RouteStop";

// "V<n>L": vehicle n bought (any value but 0).
std::string vehicle_bought_key(int n);
// "V<n>M": seeded only.
std::string vehicle_m_key(int n);

struct SeedEntry {
  std::string key;
  int value;
};
// The defaults, in the order the main menu writes them (22 keys, no PolicyAgreed).
const std::vector<SeedEntry>& seeding_list();

// Writes each default whose key is missing; present values are never touched.
void seed_defaults(PrefStore& prefs);

// The sound switch: 0 gives volume 1, 1 gives volume 0, other values change nothing.
void apply_sound(World& world, int sound);

// The steering mode into the vehicle package's two flags: 0 on-screen buttons,
// 1 tilt, 2 steering wheel; other values change nothing (false).
bool apply_control(int control);
// The steering mode the two flags give now.
int steering_mode();

// The saved settings (Sound, Control) applied when the game starts, before any
// scene and so before any sound plays.
void apply_saved_settings(World& world, PrefStore& prefs);

// After completing level `completed`: lock = completed + 1 when it was lower.
void raise_lock(PrefStore& prefs, int completed);

// Adds `amount` to the coin balance; the balance stops at the largest (or the
// smallest) value a saved integer holds instead of wrapping round.
void add_coins(PrefStore& prefs, int amount);

// Buys vehicle n at `price` from the working balance `balance`: false (nothing
// written) when the balance is short; else the bought flag, then PlayerCoin.
bool buy_vehicle(PrefStore& prefs, int n, int price, int& balance);

}  // namespace furrow::progress
