/*
 * Starts two sounds through two source fields, one given its clip just before playing and one
 * playing whatever clip it already holds; the scene must set both sources before either operation
 * runs.
 */
#include "frontend/AudioManager.h"

#include "platform/audio/Audio.h"
#include "platform/core/Reflect.h"

namespace furrow {

void AudioManager::reflect(Reflector<AudioManager>& r) {
  r.field("StartSound", &AudioManager::StartSound)
      .field("Source", &AudioManager::Source)
      .field("BackGroundMusic", &AudioManager::BackGroundMusic)
      .operation("PlayStartSound", &AudioManager::PlayStartSound)
      .operation("BackGroundMusicStart", &AudioManager::BackGroundMusicStart);
}
FURROW_IMPLEMENT(AudioManager)

void AudioManager::PlayStartSound() {
  Source->set_clip(StartSound);
  Source->play();
}

void AudioManager::BackGroundMusicStart() { BackGroundMusic->play(); }

}  // namespace furrow
