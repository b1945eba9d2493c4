// Sound: sources play their clips under the master volume, one-shots end with
// their clip, bad clips are reported, and the sound card takes over the mixing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "SceneFixture.h"

namespace furrow::testing {
namespace {

// A mono 16-bit WAV of `seconds` at one level.
void write_wav(const std::filesystem::path& file, double seconds, std::int16_t level) {
  // Half a second gives 22050 frames of 2 bytes, so 44100 bytes of samples. That count is even, so
  // the data chunk needs no pad byte.
  const std::uint32_t rate = 44100, frames = static_cast<std::uint32_t>(seconds * rate), bytes = frames * 2;
  std::ofstream out(file, std::ios::binary);
  // Values go out in the machine's own byte order, which is the order WAV wants on a little-endian
  // machine.
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the fmt chunk and 8 for the
  // data header make 36, then the samples.
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(rate);
  // Bytes per second, then bytes per frame and bits per sample. With one channel of 16 bits a
  // frame is 2 bytes, and the three have to agree.
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  for (std::uint32_t i = 0; i < frames; ++i) out.write(reinterpret_cast<const char*>(&level), 2);
}

// Gives each test a sounds folder holding a half-second horn, and a scene with two sources on that
// clip: Horn, which waits for play(), and Music, which starts by itself and loops. Tests that
// measure the mix have to stop Music first, as it would add to the samples.
class Sound : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir = std::filesystem::temp_directory_path() / ("furrow-sounds-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    write_wav(dir / "horn.wav", 0.5, 10000);
    // Set before the scene is loaded, because the sources name their clips relative to this
    // folder.
    f.systems().audio().set_sounds_dir(dir);
    f.load(R"({"objects": [
      {"name": "Horn", "components": [{"class": "AudioSource", "clip": "horn.wav"}]},
      {"name": "Music", "components": [{"class": "AudioSource", "clip": "horn.wav", "loop": true, "play_on_start": true}]}]})");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
  SceneFixture f;
};

TEST_F(Sound, AOneShotPlaysForTheLengthOfItsClipAndALoopGoesOnUntilStopped) {
  auto& horn = f.get<AudioSource>("Horn");
  auto& music = f.get<AudioSource>("Music");
  // Music starts with the first frame, not while the scene loads.
  f.step();
  EXPECT_TRUE(music.is_playing());
  horn.play();
  EXPECT_TRUE(horn.is_playing());
  // The clip lasts 0.5 s, so the horn still sounds at 0.4 s and has ended by 0.6 s. No sound card
  // is open here, so the frames themselves move the voices on.
  f.advance(0.4);
  EXPECT_TRUE(horn.is_playing());
  f.advance(0.2);
  EXPECT_FALSE(horn.is_playing());
  EXPECT_EQ(horn.times_started(), 1);
  // Four times the clip's length: Music has to have passed its end and begun again.
  f.advance(2.0);
  EXPECT_TRUE(music.is_playing());
  music.stop();
  EXPECT_FALSE(music.is_playing());
  // A source whose object is hidden stops.
  music.play();
  f.at("Music").set_active(false);
  EXPECT_FALSE(music.is_playing());
  // Voices are looked up by the address of their source, so hiding the object has to take the
  // voice out of the mixer as well as change what the source reports.
  EXPECT_FALSE(f.systems().audio().mixer().playing(&music));
}

TEST_F(Sound, TheMixGoesBySourceVolumeTimesMasterVolume) {
  auto& horn = f.get<AudioSource>("Horn");
  f.step();
  f.get<AudioSource>("Music").stop();
  struct Case {
    float volume, master;
    std::int16_t expected;
  };
  // The two volumes multiply: 10000 x 0.5 x 0.5 is 2500. A master volume of 0 silences the horn
  // but does not end its voice.
  for (const Case& c : {Case{1, 1, 10000}, Case{0.5f, 1, 5000}, Case{0.5f, 0.5f, 2500}, Case{1, 0, 0}}) {
    horn.volume = c.volume;
    f.world().set_master_volume(c.master);
    horn.play();
    f.step();  // gains are brought up to date every frame
    // 64 frames of left and right in turn. The horn holds one level throughout, so it does not
    // matter how far the step has already moved the voice.
    std::vector<std::int16_t> out(2 * 64);
    f.systems().audio().mixer().mix(out.data(), 64);
    EXPECT_EQ(out[0], c.expected) << c.volume << " x " << c.master;
    EXPECT_EQ(out[1], c.expected) << c.volume << " x " << c.master;  // both channels
    EXPECT_TRUE(horn.is_playing());                                  // muted is still playing
  }
}

TEST(AudioMixerTest, AMonoClipFeedsBothChannelsAndAStereoClipEachItsOwn) {
  auto mono = std::make_shared<AudioClip>(AudioClip{{100, 200, 300}, 1});
  auto stereo = std::make_shared<AudioClip>(AudioClip{{1000, -1000, 2000, -2000}, 2});
  EXPECT_EQ(mono->frames(), 3u);
  EXPECT_EQ(stereo->frames(), 2u);
  struct Case {
    const char* name;
    bool loop;
    std::vector<std::int16_t> expected;  // left, right per frame
  };
  // Frame 0 is 100 + 1000 x 0.5 = 600 on the left and 100 - 1000 x 0.5 = -400 on the right. The
  // stereo clip is over by frame 2, leaving the mono 300; frame 3 is silent, or 100 again when the
  // mono clip loops.
  for (const Case& c : {Case{"one-shot", false, {600, -400, 1200, -800, 300, 300, 0, 0}},
                        Case{"mono looped", true, {600, -400, 1200, -800, 300, 300, 100, 100}}}) {
    SCOPED_TRACE(c.name);
    AudioMixer mixer;
    // The mixer tells voices apart by address, so two ints are enough to stand for sources; their
    // values play no part.
    int a = 0, b = 0;
    mixer.start(&a, mono, 1.0f, c.loop);
    mixer.start(&b, stereo, 0.5f, false);
    std::vector<std::int16_t> out(8);
    mixer.mix(out.data(), 4);
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(mixer.playing(&a), c.loop);  // a mono clip of 3 samples lasts 3 frames
    EXPECT_FALSE(mixer.playing(&b));
  }
}

TEST(AudioMixerTest, PitchReadsTheClipFasterOrSlowerBetweenItsFrames) {
  auto ramp = std::make_shared<AudioClip>(AudioClip{{0, 1000, 2000, 3000}, 1});
  struct Case {
    const char* name;
    float pitch;
    bool loop;
    std::vector<std::int16_t> left;  // the right channel is the same
    bool still_playing;
  };
  // Frame i reads the clip at i x pitch and blends the two neighbours. At 1.25 frame 3 reads 3.75,
  // between the last sample and the first when looped: 3000 x 0.25 + 0 x 0.75 = 750. At 0.75 the
  // voice has reached 3.0 after four frames, still inside the clip, so it plays on.
  for (const Case& c : {Case{"an octave up", 2, false, {0, 2000, 0, 0}, false},
                        Case{"an octave down", 0.5f, false, {0, 500, 1000, 1500}, true},
                        Case{"looped across the seam", 1.25f, true, {0, 1250, 2500, 750}, true},
                        Case{"held at the last frame", 0.75f, false, {0, 750, 1500, 2250}, true}}) {
    SCOPED_TRACE(c.name);
    AudioMixer mixer;
    int voice = 0;
    mixer.start(&voice, ramp, VoiceLevels{1, 1, c.pitch}, c.loop);
    std::vector<std::int16_t> out(8);
    mixer.mix(out.data(), 4);
    std::vector<std::int16_t> left, right;
    for (std::size_t i = 0; i < out.size(); i += 2) {
      left.push_back(out[i]);
      right.push_back(out[i + 1]);
    }
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(right, c.left);
    EXPECT_EQ(mixer.playing(&voice), c.still_playing);
  }
  // Without a sound card the voices advance at their pitch too: a one-shot an octave up lasts half as long.
  AudioMixer mixer;
  int voice = 0;
  mixer.start(&voice, ramp, VoiceLevels{1, 1, 2}, false);
  // A null buffer moves the voices on without writing samples. At pitch 2 the first frame leaves
  // the voice at 2 of 4 and the second takes it to the end.
  mixer.mix(nullptr, 1);
  EXPECT_TRUE(mixer.playing(&voice));
  mixer.mix(nullptr, 1);
  EXPECT_FALSE(mixer.playing(&voice));
}

TEST_F(Sound, ASpatialSourceFadesWithDistanceFromTheCameraAndPansToItsSide) {
  // Loading adds to the world, so Horn and Music from SetUp are still there.
  f.load(R"({"objects": [
    {"name": "Eye", "position": [0, 0, 0], "components": [{"class": "Camera"}]},
    {"name": "Engine", "components": [{"class": "AudioSource", "clip": "horn.wav", "loop": true, "spatial": true,
                                       "min_distance": 8, "max_distance": 100}]}]})");
  auto& engine = f.get<AudioSource>("Engine");
  f.step();
  for (AudioSource* other : f.world().find_components<AudioSource>()) other->stop();  // the fixture's music
  engine.play();
  struct Case {
    const char* name;
    Vec3 at;
    bool camera;
    std::int16_t left, right;  // of the horn's 10000
  };
  // Up to min_distance the gain is 1, beyond it min_distance / distance: 8 / 20 gives 4000. The
  // far ear also loses the sideways share of the direction. At (-10, 0, 10) the distance is 14.14
  // and the gain 0.5657, so the left gets 5657 and the right 5657 x (1 - 0.7071) = 1657.
  for (const Case& c : {Case{"within min_distance ahead", {0, 0, 5}, true, 10000, 10000},
                        Case{"twice min_distance ahead", {0, 0, 16}, true, 5000, 5000},
                        Case{"on the camera's right", {20, 0, 0}, true, 0, 4000},
                        Case{"on its left, half way round", {-10, 0, 10}, true, 5657, 1657},
                        Case{"beyond max_distance", {0, 0, 150}, true, 0, 0},
                        Case{"no camera: heard as a plain source", {20, 0, 0}, false, 10000, 10000}}) {
    SCOPED_TRACE(c.name);
    f.at("Eye").set_active(c.camera);
    f.at("Engine").transform().set_position(c.at);
    // Gains follow the new positions, and whether there is a camera, only once a frame has run.
    f.step();
    std::vector<std::int16_t> out(2 * 16);
    f.systems().audio().mixer().mix(out.data(), 16);
    // The tolerance leaves room for rounding of the gains.
    EXPECT_NEAR(out[0], c.left, 2);
    EXPECT_NEAR(out[1], c.right, 2);
  }
}

TEST_F(Sound, AnEngineSoundWithoutItsSourceOrVehicleIsReportedWithItsObject) {
  // Cart has the vehicle but no AudioSource. One message covers either missing part, so it names
  // both.
  f.load(R"({"objects": [
    {"name": "Cart", "components": [{"class": "RigidBody"}, {"class": "VehicleController"}, {"class": "EngineSound"}]}]})");
  f.step();
  EXPECT_TRUE(
      f.log().contains("AUDIO: EngineSound on 'Cart' needs an AudioSource and a VehicleController on its object"));
}

TEST_F(Sound, AClipThatCantBeReadIsReportedAndDoesNotPlay) {
  struct Case {
    const char* clip;
    const char* error;
  };
  // This file exists and opens, so the case gets as far as the reader's check of the header,
  // unlike the missing one.
  std::ofstream(dir / "notes.wav") << "not a sound";
  for (const Case& c :
       {Case{"missing.wav", "AUDIO: can't read sound '"}, Case{"notes.wav", "/notes.wav': not a RIFF/WAVE file"},
        Case{"../horn.wav", "AUDIO: '../horn.wav' is not a sound file name below sounds/"}}) {
    auto& horn = f.get<AudioSource>("Horn");
    horn.set_clip(c.clip);
    // A clip that fails to load must leave the horn silent, and the test goes on with the next
    // name on the same source.
    horn.play();
    EXPECT_FALSE(horn.is_playing()) << c.clip;
    EXPECT_TRUE(f.log().contains_text(c.error)) << c.clip;
  }
}

TEST_F(Sound, TheSoundCardPlaysTheMixOnceOpened) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_TRUE(f.systems().audio().open_output());
  auto& horn = f.get<AudioSource>("Horn");
  horn.play();
  // The card's thread, not the frames, runs the clip out now: frames here are far apart.
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (horn.is_playing() && std::chrono::steady_clock::now() < give_up) {
    // The world gets 0.0001 s for some 20 ms of real time. Even if the loop ran its full 10 s,
    // about 500 frames would add up to 0.05 s of world time, far short of the 0.5 s clip.
    f.world().step_frame(0.0001f);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(horn.is_playing());
  // Shows that the frames did not play the clip out: the world's clock has hardly moved.
  EXPECT_LT(f.world().time().unscaled_time, 0.1);
  f.systems().audio().close_output();
}

}  // namespace
}  // namespace furrow::testing
