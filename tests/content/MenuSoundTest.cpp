#include <gtest/gtest.h>

#include "MenusGame.h"
#include "platform/audio/Audio.h"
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

}  // namespace
}  // namespace furrow::testing
