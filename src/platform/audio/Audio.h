// Sound: audio sources with a clip, play and loop, under the world's master
// volume. AudioSystem (world.service<AudioSystem>()) decodes WAV clips from the
// content's sounds/ folder and mixes the playing sources; it is silent by default
// (clips still play out in real time, so a one-shot source stops playing when its
// clip is over) and plays through the sound card once a window opens an AudioOutput.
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
#include "platform/core/World.h"

namespace furrow {

class AudioSystem;
struct SdlLibrary;

class AudioSource : public Behaviour {
  FURROW_BEHAVIOUR(AudioSource)

 public:
  std::string clip;  // a sound file in content/sounds, or empty
  bool loop = false;
  bool play_on_start = false;
  float volume = 1.0f;

  void set_clip(const std::string& c);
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

// Mixes the playing voices into 16-bit stereo. The sound card's thread calls mix();
// the game's thread starts, stops and sets gains. One voice per source.
class AudioMixer {
 public:
  static constexpr int kRate = 44100;

  void start(const void* source, std::shared_ptr<const AudioClip> clip, float gain, bool loop);
  void stop(const void* source);
  void set_gain(const void* source, float gain);
  bool playing(const void* source) const;
  // Writes `frames` stereo frames (out may be nullptr: then the voices only advance);
  // a mono clip feeds both channels alike. Finished one-shot voices are dropped.
  void mix(std::int16_t* out, std::size_t frames);

 private:
  struct Voice {
    const void* source;
    std::shared_ptr<const AudioClip> clip;
    std::size_t pos = 0;
    float gain = 1;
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

 private:
  std::filesystem::path sounds_dir() const;
  World* world_ = nullptr;
  AudioMixer mixer_;
  std::unique_ptr<AudioOutput> output_;
  std::filesystem::path sounds_dir_;
  std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips_;  // failed loads hold nullptr
  std::vector<AudioSource*> sources_;                                           // playing
  double silent_frames_ = 0;
};

}  // namespace furrow
