// The shipped levels, heard: what the sound card is given while level 0 plays
// (recorded through SDL's disk driver), the Sound setting muting it, a window
// without a sound card playing on silently, and the tractor's engine rising in
// pitch as it speeds up.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "Host.h"
#include "LevelGame.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow {
namespace {

namespace fs = std::filesystem;

// Level 0 of the shipped game with the saved Sound setting.
std::unique_ptr<Host> level0(int sound) {
  testing::LevelGame g(0, 0, sound);
  EXPECT_TRUE(g.host->load("gameplay"));
  return std::move(g.host);
}

struct Loudness {
  int peak = 0;
  double rms = 0;
};

Loudness loudness(const std::vector<std::int16_t>& samples) {
  Loudness l;
  double sum = 0;
  for (std::int16_t s : samples) {
    l.peak = std::max(l.peak, std::abs(static_cast<int>(s)));
    sum += static_cast<double>(s) * s;
  }
  l.rms = samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
  return l;
}

TEST(LevelSound, TheSoundCardIsGivenTheLevelAndTheSoundSettingMutesIt) {
  struct Case {
    int sound;  // the saved setting: 0 on, 1 off
    bool heard;
  };
  for (const Case& c : {Case{0, true}, Case{1, false}}) {
    SCOPED_TRACE("Sound = " + std::to_string(c.sound));
    const fs::path file = fs::path(::testing::TempDir()) / ("furrow-level-" + std::to_string(::getpid()) + ".raw");
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    auto host = level0(c.sound);
    ASSERT_TRUE(host->systems().audio().open_output());
    // The disk driver takes the mix at the card's pace: play frames for half a second of real time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < until) {
      host->step();
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    host->systems().audio().close_output();

    std::ifstream in(file, std::ios::binary);
    std::vector<std::int16_t> recorded;
    for (std::int16_t s; in.read(reinterpret_cast<char*>(&s), sizeof s);) recorded.push_back(s);
    fs::remove(file);
    ASSERT_GT(recorded.size(), 2u * 4410) << "at least a tenth of a second of 16-bit stereo";
    const Loudness l = loudness(recorded);
    if (c.heard) {
      EXPECT_GT(l.peak, 2000);
      EXPECT_GT(l.rms, 300.0);
    } else {
      EXPECT_EQ(l.peak, 0);
    }
  }
}

TEST(LevelSound, WithoutASoundCardTheLevelPlaysOnSilently) {
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  LogCapture log;
  auto host = level0(0);
  EXPECT_FALSE(host->systems().audio().open_output());
  EXPECT_TRUE(log.contains_text("AUDIO: no sound: "));
  host->run_frames(30);
  SceneObject* tractor = host->world().find_path("Levels/L0/Tractor");
  SceneObject* sound = host->world().find_path("Sounds/Click");
  ASSERT_TRUE(tractor && sound);
  auto* engine = tractor->get_component<AudioSource>();
  auto* click = sound->get_component<AudioSource>();
  ASSERT_TRUE(engine && click);
  EXPECT_TRUE(engine->is_playing());
  click->play();
  host->run_frames(2);
  EXPECT_TRUE(click->is_playing());
  host->run_frames(10);  // the click is 40 ms long: it has played out, unheard
  EXPECT_FALSE(click->is_playing());
}

// Sign changes per second of the left channel.
double zero_crossings_per_second(const std::vector<std::int16_t>& stereo) {
  int crossings = 0;
  for (std::size_t i = 2; i < stereo.size(); i += 2)
    if ((stereo[i - 2] < 0) != (stereo[i] < 0)) ++crossings;
  return crossings / (static_cast<double>(stereo.size() / 2) / AudioMixer::kRate);
}

TEST(LevelSound, TheEngineSoundsHigherAtSpeedThanAtIdle) {
  auto host = level0(0);
  World& w = host->world();
  host->run_frames(60);
  SceneObject* tractor = w.find_path("Levels/L0/Tractor");
  ASSERT_NE(tractor, nullptr);
  auto* engine = tractor->get_component<AudioSource>();
  ASSERT_TRUE(engine && engine->is_playing());
  // Only the engine is left playing.
  for (AudioSource* s : w.find_components<AudioSource>())
    if (s != engine) s->stop();
  AudioMixer& mixer = host->systems().audio().mixer();
  auto listen = [&] {
    std::vector<std::int16_t> out(2 * AudioMixer::kRate / 4);
    mixer.mix(out.data(), out.size() / 2);
    return out;
  };
  const auto& controller = *tractor->get_component<VehicleController>();
  ASSERT_LT(std::fabs(controller.speed()), 0.1f);
  const std::vector<std::int16_t> idle = listen();

  DrivingButton* go = nullptr;
  for (DrivingButton* b : w.find_components<DrivingButton>())
    if (b->kind == DrivingButtonKind::Accelerate) go = b;
  ASSERT_NE(go, nullptr);
  go->pressed = true;
  host->run_frames(150);
  ASSERT_GT(controller.speed(), 6.0f);
  const std::vector<std::int16_t> driving = listen();

  EXPECT_GT(loudness(idle).rms, 100.0) << "the engine is heard at idle";
  EXPECT_GT(loudness(driving).rms, loudness(idle).rms) << "and louder under throttle";
  const double idle_rate = zero_crossings_per_second(idle), driving_rate = zero_crossings_per_second(driving);
  EXPECT_GT(driving_rate, 1.5 * idle_rate)
      << idle_rate << " crossings a second at idle, " << driving_rate << " at " << controller.speed() << " m/s";

  // Paused, the engine falls silent; resumed, it is heard again.
  SceneObject* pause = w.find_path("HUD/Gameplay/Pause");
  ASSERT_NE(pause, nullptr);
  pause->get_component<Button>()->press();
  host->run_frames(15);  // the button's click has played out
  EXPECT_EQ(loudness(listen()).rms, 0.0) << "the paused game's engine";
  w.find_path("HUD/PausePanel/Resume")->get_component<Button>()->press();
  host->run_frames(2);
  EXPECT_GT(loudness(listen()).rms, 100.0) << "the resumed game's engine";
}

}  // namespace
}  // namespace furrow
