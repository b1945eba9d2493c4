// Sound: audio sources with a clip, play and loop, under the world's master
// volume. A real SDL2 output in a window, a silent one headless.
#pragma once

#include <string>

#include "platform/core/Behaviour.h"

namespace furrow {

class AudioSource : public Behaviour {
  FURROW_BEHAVIOUR(AudioSource)

 public:
  std::string clip;  // a sound file in content/sounds, or empty
  bool loop = false;
  bool play_on_start = false;
  float volume = 1.0f;

  void set_clip(const std::string& c) { clip = c; }
  void play();  // from the beginning
  void stop();
  bool is_playing() const { return playing_; }
  int times_started() const { return starts_; }

 protected:
  void on_start() override;

 private:
  bool playing_ = false;
  int starts_ = 0;
};

}  // namespace furrow
