// Sound: audio sources with a clip, play and loop, pitch and volume, under the
// world's master volume. AudioSystem (world.service<AudioSystem>()) decodes WAV
// clips from the content's sounds/ folder and mixes the playing sources; it is
// silent by default (clips still play out in real time, so a one-shot source stops
// playing when its clip is over) and plays through the sound card once a window
// opens an AudioOutput. A spatial source is heard from the active camera: quieter
// with distance and panned to the side it is on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/World.h"

namespace furrow {

class AudioSystem;
class Camera;
struct SdlLibrary;

class AudioSource : public Behaviour {
  FURROW_BEHAVIOUR(AudioSource)

 public:
  std::string clip;  // a sound file in content/sounds, or empty
  bool loop = false;
  bool play_on_start = false;
  float volume = 1.0f;
  float pitch = 1.0f;  // playback rate: 2 plays an octave higher and twice as fast
  // Heard from the active camera: full volume within min_distance, then falling
  // as min_distance / distance, silent beyond max_distance; panned left or right.
  bool spatial = false;
  float min_distance = 8.0f;
  float max_distance = 120.0f;

  void set_clip(const std::string& c);
  // A scene's optional sound for a game event: plays it from the beginning when the
  // scene names one (an empty reference plays nothing).
  static void play(const Ref<AudioSource>& sound) {
    if (AudioSource* s = sound.get()) s->play();
  }
  // From the beginning. NOTE: a clip that can't be loaded is logged and does not play.
  void play();
  void stop();
  bool is_playing() const { return playing_; }
  int times_started() const { return starts_; }

 protected:
  void on_start() override;
  void on_disable() override;

 private:
  friend class AudioSystem;
  bool playing_ = false;
  int starts_ = 0;
};

// Decoded sound: 16-bit frames at AudioMixer::kRate, one sample each (mono) or
// two interleaved (stereo, left first).
struct AudioClip {
  std::vector<std::int16_t> samples;
  int channels = 2;  // 1 or 2
  std::size_t frames() const { return samples.size() / static_cast<std::size_t>(channels); }
};

// How loud a voice is on each side, and how fast its clip plays.
struct VoiceLevels {
  float left = 1, right = 1;
  float pitch = 1;  // clip frames per output frame; kept within [kMinPitch, kMaxPitch]
  static constexpr float kMinPitch = 0.05f, kMaxPitch = 8.0f;
};

// Mixes the playing voices into 16-bit stereo. The sound card's thread calls mix();
// the game's thread starts, stops and sets levels. One voice per source.
class AudioMixer {
 public:
  static constexpr int kRate = 44100;

  void start(const void* source, std::shared_ptr<const AudioClip> clip, VoiceLevels levels, bool loop);
  void start(const void* source, std::shared_ptr<const AudioClip> clip, float gain, bool loop) {
    start(source, std::move(clip), VoiceLevels{gain, gain, 1}, loop);
  }
  void stop(const void* source);
  void set_gain(const void* source, float gain) { set_levels(source, VoiceLevels{gain, gain, 1}); }
  void set_levels(const void* source, VoiceLevels levels);
  bool playing(const void* source) const;
  // Writes `frames` stereo frames (out may be nullptr: then the voices only advance);
  // a mono clip feeds both channels alike. A voice at a pitch other than 1 reads its
  // clip between frames (linear interpolation; a loop reads across its seam).
  // Finished one-shot voices are dropped.
  void mix(std::int16_t* out, std::size_t frames);

 private:
  struct Voice {
    const void* source;
    std::shared_ptr<const AudioClip> clip;
    double pos = 0;  // in clip frames
    VoiceLevels levels;
    bool loop = false;
  };
  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
};

// The sound card, through SDL2 (loaded when it is first opened). Opening fails (logged, nullptr) where there is none.
class AudioOutput {
 public:
  static std::unique_ptr<AudioOutput> open(AudioMixer& mixer);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

 private:
  AudioOutput(const SdlLibrary& sdl, std::uint32_t device) : sdl_(sdl), device_(device) {}
  const SdlLibrary& sdl_;
  std::uint32_t device_;
};

class AudioSystem final : public FrameSystem {
 public:
  AudioSystem();
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  void attach(World& world);
  void detach();

  // Plays through the sound card from now on; false (logged) when there is none.
  bool open_output();
  void close_output();
  bool has_output() const { return output_ != nullptr; }

  // Where clips are read from; by default the content library's sounds/ folder.
  void set_sounds_dir(std::filesystem::path dir) { sounds_dir_ = std::move(dir); }
  // A decoded clip by file name, read once; nullptr (logged once) when it can't be read.
  std::shared_ptr<const AudioClip> clip(const std::string& name);

  bool play(AudioSource& source);
  void stop(AudioSource& source);

  // Each frame: gains follow the sources' volume and the master volume; without a
  // sound card the voices advance by the frame's real time; finished sources stop.
  void draw(World& world) override;

  AudioMixer& mixer() { return mixer_; }

  // Where spatial sources are heard from: the pose of the active camera (the enabled
  // camera of the highest depth on an active object), found again each frame;
  // without one, spatial sources are heard as plain ones.
  struct Listener {
    Vec3 position;
    Vec3 right{1, 0, 0};
    bool present = false;
  };
  Listener listener();
  // A source's side gains and pitch under the master volume, heard by `ear`.
  static VoiceLevels levels_of(const AudioSource& source, float master, const Listener& ear);

 private:
  std::filesystem::path sounds_dir() const;
  void refresh_cameras();
  World* world_ = nullptr;
  AudioMixer mixer_;
  std::unique_ptr<AudioOutput> output_;
  std::filesystem::path sounds_dir_;
  std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips_;  // failed loads hold nullptr
  std::vector<AudioSource*> sources_;                                           // playing
  std::vector<const Camera*> cameras_;  // found when the scene's structure last changed
  std::uint64_t cameras_version_ = ~std::uint64_t{0};
  double silent_frames_ = 0;
};

}  // namespace furrow
