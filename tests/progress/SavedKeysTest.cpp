/*
 * Checks the rules for saved integers against a scene's preference store: seeding defaults,
 * applying the sound setting, raising the unlock level, adding coins and buying a vehicle. Each
 * test builds its own SceneFixture, writes the starting values it needs, calls one progress
 * function and reads the keys back. Within a test the cases share one store or world, so earlier
 * writes carry over unless overwritten.
 */
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "progress/SavedKeys.h"

using furrow::testing::SceneFixture;

namespace furrow::progress {
namespace {

TEST(Seeding, AnEmptyStoreGetsExactlyTheTwentyTwoDefaultsAndNoPolicyKey) {
  SceneFixture f;
  auto& store = dynamic_cast<SqlitePrefStore&>(f.prefs());
  seed_defaults(store);
  EXPECT_EQ(store.size(), 22u);
  const std::pair<const char*, int> want[] = {
      {"PlayerCoin", 100}, {"V1M", 1},     {"V2M", 0},   {"V3M", 0},      {"V4M", 0}, {"V5M", 0},
      {"V6M", 0},          {"V7M", 0},     {"lock", 0},  {"V0L", 1},      {"V1L", 0}, {"V2L", 0},
      {"V3L", 0},          {"V4L", 0},     {"V5L", 0},   {"V6L", 0},      {"V7L", 0}, {"SM", 0},
      {"SV", 0},           {"Control", 0}, {"Sound", 0}, {"RouteStop", 0}};
  for (const auto& [key, value] : want) {
    EXPECT_TRUE(store.has_key(key)) << key;
    EXPECT_EQ(store.get_int(key), value) << key;
  }
  EXPECT_FALSE(store.has_key("PolicyAgreed"));
  // ASSERT rather than EXPECT, since the loop below indexes 22 entries and must not run on a
  // shorter list. The order has to match as well as the set of keys.
  ASSERT_EQ(seeding_list().size(), 22u);
  for (std::size_t i = 0; i < 22; ++i) EXPECT_EQ(seeding_list()[i].key, want[i].first) << "order at " << i;
}

TEST(Seeding, OnlyMissingKeysAreWrittenAndPresentValuesNeverChange) {
  SceneFixture f;
  PrefStore& s = f.prefs();
  s.set_int("PlayerCoin", 250);
  s.set_int("V6L", 1);
  s.set_int("lock", 0);
  s.set_int("Sound", 7);
  seed_defaults(s);
  seed_defaults(s);
  EXPECT_EQ(s.get_int("PlayerCoin"), 250);
  EXPECT_EQ(s.get_int("V6L"), 1);
  EXPECT_EQ(s.get_int("Sound"), 7);
  EXPECT_EQ(s.get_int("V0L"), 1);
  // Seeding must go by whether the key exists, not by its value: treating 0 as unset would hand a
  // player with no coins 100 again.
  s.set_int("PlayerCoin", 0);
  seed_defaults(s);
  EXPECT_EQ(s.get_int("PlayerCoin"), 0) << "a balance of 0 stays 0";
}

TEST(SoundRule, ZeroIsOnOneIsMutedOtherValuesChangeNothing) {
  SceneFixture f;
  // Order matters, as the cases share one world: 5 follows 1 and must leave the volume at 0, while
  // -3 follows 0 and must leave it at 1.
  const std::pair<int, float> cases[] = {{1, 0.0f}, {5, 0.0f}, {0, 1.0f}, {-3, 1.0f}, {1, 0.0f}};
  for (const auto& [sound, volume] : cases) {
    apply_sound(f.world(), sound);
    EXPECT_FLOAT_EQ(f.world().master_volume(), volume) << "Sound=" << sound;
  }
}

TEST(Unlocking, LockOnlyEverRises) {
  SceneFixture f;
  PrefStore& s = f.prefs();
  // The result is the larger of lock and completed + 1: with lock 7, completing 3 keeps 7 and
  // completing 7 gives 8.
  const std::tuple<int, int, int> cases[] = {{7, 3, 7}, {7, 7, 8}, {0, 0, 1}, {14, 14, 15}, {15, 2, 15}};
  for (const auto& [lock, completed, want] : cases) {
    s.set_int("lock", lock);
    raise_lock(s, completed);
    EXPECT_EQ(s.get_int("lock"), want) << "lock " << lock << ", completed " << completed;
  }
}

TEST(Earning, CoinsAddUpAndStopAtTheLargestSavedIntegerInsteadOfWrappingNegative) {
  SceneFixture f;
  PrefStore& s = f.prefs();
  struct Case {
    int balance, amount, want;
  };
  // 2147478647 + 5000 lands exactly on the largest int, while 2147480000 + 5000 would pass it by
  // 1353 and is held there. The last case does the same at the lowest int.
  for (Case c : {Case{100, 5000, 5100}, Case{2147480000, 5000, 2147483647}, Case{2147483647, 5000, 2147483647},
                 Case{2147478647, 5000, 2147483647}, Case{-2147483600, -5000, -2147483647 - 1}}) {
    s.set_int("PlayerCoin", c.balance);
    add_coins(s, c.amount);
    EXPECT_EQ(s.get_int("PlayerCoin"), c.want) << c.balance << " + " << c.amount;
  }
}

TEST(Buying, ABalanceEqualToThePriceBuysAndOneCoinLessWritesNothing) {
  SceneFixture f;
  PrefStore& s = f.prefs();
  int balance = 100;
  // A purchase updates the caller's balance as well as the saved coins, so the two stay equal.
  EXPECT_TRUE(buy_vehicle(s, 3, 100, balance));
  EXPECT_EQ(balance, 0);
  EXPECT_EQ(s.get_int("V3L"), 1);
  EXPECT_EQ(s.get_int("PlayerCoin"), 0);
  s.set_int("PlayerCoin", 99);
  int short_balance = 99;
  EXPECT_FALSE(buy_vehicle(s, 4, 100, short_balance));
  EXPECT_EQ(short_balance, 99);
  // This store was never seeded, so the key's absence shows that a refused purchase did not write
  // even a 0.
  EXPECT_FALSE(s.has_key("V4L"));
  EXPECT_EQ(s.get_int("PlayerCoin"), 99);
}

}  // namespace
}  // namespace furrow::progress
