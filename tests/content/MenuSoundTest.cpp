#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "MenusGame.h"
#include "platform/audio/Audio.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Button.h"

namespace furrow::testing {
namespace {

TEST(MenuSound, TheMusicPlaysAndPlayStartsTheStartSoundUnderTheMasterVolume) {
  MenusGame game;
  game.host->prefs().set_int("Sound", 1);  // muted: the menu sets the master volume to 0
  ASSERT_TRUE(game.host->load("MainMenu"));
  for (int i = 0; i < 3; ++i) game.host->step();
  World& w = game.host->world();
  EXPECT_FLOAT_EQ(w.master_volume(), 0.0f);
  auto* music = w.find_path("AudioManager/Music")->get_component<AudioSource>();
  auto* start = w.find_path("AudioManager/StartSound")->get_component<AudioSource>();
  EXPECT_TRUE(music->is_playing()) << "the menu's tune, read from content/sounds";
  EXPECT_FALSE(start->is_playing());
  w.find_path("Canvas/MainMenu/Play")->get_component<Button>()->press();
  EXPECT_EQ(start->clip, "start.wav");
  EXPECT_TRUE(start->is_playing());
}

// What the sound card would take from the mix in each frame before the frame's
// gains are brought up to date (it plays on its own thread, whatever the frame does).
struct MixListener : FrameSystem {
  void animate(World& world) override {
    std::vector<std::int16_t> out(2 * 441);  // 10 ms
    world.service<AudioSystem>()->mixer().mix(out.data(), 441);
    for (std::int16_t s : out) loudest = std::max(loudest, std::abs(static_cast<int>(s)));
  }
  int loudest = 0;
};

TEST(MenuSound, AMutedStoreLackingKeysPlaysNoMusicBeforeTheMuteIsApplied) {
  std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "furrow-muted-store";
  std::filesystem::remove_all(dir);
  // A store of an older game: the sound switched off, the other keys not there yet.
  SqlitePrefStore::open(dir / kPrefsFileName)->set_int("Sound", 1);
  for (bool muted : {true, false}) {
    SCOPED_TRACE(muted ? "Sound 1" : "Sound 0");
    if (!muted) SqlitePrefStore::open(dir / kPrefsFileName)->set_int("Sound", 0);
    MixListener listener;  // outlives the game, whose world holds it
    MenusGame game(dir);
    game.host->world().add_system(&listener);
    ASSERT_TRUE(game.host->load("MainMenu"));
    game.host->step();
    World& w = game.host->world();
    EXPECT_TRUE(w.find_path("AudioManager/Music")->get_component<AudioSource>()->is_playing());
    if (muted) EXPECT_EQ(listener.loudest, 0) << "the menu's tune at full volume before the mute";
    else EXPECT_GT(listener.loudest, 0) << "the tune plays when the sound is on";
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace furrow::testing
