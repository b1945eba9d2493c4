#include "platform/audio/Audio.h"

#include "platform/core/Reflect.h"

namespace furrow {

void AudioSource::reflect(Reflector<AudioSource>& r) {
  r.field("clip", &AudioSource::clip)
      .field("loop", &AudioSource::loop)
      .field("play_on_start", &AudioSource::play_on_start)
      .field("volume", &AudioSource::volume);
}
FURROW_IMPLEMENT(AudioSource)

void AudioSource::play() {
  playing_ = !clip.empty();
  ++starts_;
}

void AudioSource::stop() { playing_ = false; }

void AudioSource::on_start() {
  if (play_on_start) play();
}

}  // namespace furrow
