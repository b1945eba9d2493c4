// Holds the start sound and the background music for the scene to play.
#pragma once

#include <string>

#include "platform/core/Behaviour.h"

namespace furrow {

class AudioSource;

class AudioManager : public Behaviour {
  FURROW_BEHAVIOUR(AudioManager)

 public:
  std::string StartSound;  // a clip
  Ref<AudioSource> Source;
  Ref<AudioSource> BackGroundMusic;

  void PlayStartSound();
  void BackGroundMusicStart();
};

}  // namespace furrow
