/*
 * Plays decoded WAV clips through a software mixer. An AudioSource hands itself to the world's
 * AudioSystem, which takes the clip from its cache, works out left and right levels from the
 * camera and starts a mixer voice keyed by the source's address. SDL's audio thread pulls mixed
 * frames through AudioOutput, so a mutex guards the voices. draw() refreshes the levels and marks
 * ended sources as not playing; with no device open it also moves the voices on in silence, so
 * sounds still end.
 */
#include "platform/audio/Audio.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/WavFile.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/render/Renderers.h"
#include "platform/scene/ContentLibrary.h"
#include "platform/sdl/SdlLibrary.h"

namespace furrow {

// ---- AudioSource ----

void AudioSource::reflect(Reflector<AudioSource>& r) {
  r.field("clip", &AudioSource::clip)
      .field("loop", &AudioSource::loop)
      .field("play_on_start", &AudioSource::play_on_start)
      .field("volume", &AudioSource::volume)
      .field("pitch", &AudioSource::pitch)
      .field("spatial", &AudioSource::spatial)
      .field("min_distance", &AudioSource::min_distance)
      .field("max_distance", &AudioSource::max_distance);
}
FURROW_IMPLEMENT(AudioSource)

void AudioSource::set_clip(const std::string& c) {
  clip = c;
  // Read the clip now rather than in the frame that plays it.
  if (AudioSystem* s = world().service<AudioSystem>(); s && !c.empty()) s->clip(c);
}

void AudioSource::play() {
  // Counts calls, including those whose clip can't be played.
  ++starts_;
  if (AudioSystem* s = world().service<AudioSystem>()) playing_ = s->play(*this);
  else playing_ = !clip.empty();
}

void AudioSource::stop() {
  if (AudioSystem* s = world().service<AudioSystem>()) s->stop(*this);
  playing_ = false;
}

void AudioSource::on_start() {
  // A source that doesn't play yet still has its clip read here, so a later play() finds it in the
  // cache.
  if (play_on_start) play();
  else if (AudioSystem* s = world().service<AudioSystem>(); s && !clip.empty()) s->clip(clip);
}

void AudioSource::on_disable() { stop(); }

// ---- AudioMixer ----

void AudioMixer::start(const void* source, std::shared_ptr<const AudioClip> clip, VoiceLevels levels, bool loop) {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.source == source; });
  // The clip is null only until the next line; the lock keeps mix() from seeing it.
  if (it == voices_.end()) it = voices_.insert(voices_.end(), Voice{source, nullptr, 0, {}, false});
  it->clip = std::move(clip);
  // Starting a source that already has a voice rewinds that voice instead of layering a second
  // one.
  it->pos = 0;
  it->levels = levels;
  it->loop = loop;
}

void AudioMixer::stop(const void* source) {
  std::lock_guard lock(mutex_);
  std::erase_if(voices_, [&](const Voice& v) { return v.source == source; });
}

void AudioMixer::set_levels(const void* source, VoiceLevels levels) {
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_)
    if (v.source == source) v.levels = levels;
}

bool AudioMixer::playing(const void* source) const {
  std::lock_guard lock(mutex_);
  return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.source == source; });
}

// Writes interleaved stereo frames, or with a null buffer only moves the voices on by the same
// amount.
void AudioMixer::mix(std::int16_t* out, std::size_t frames) {
  std::lock_guard lock(mutex_);
  // Voices are added onto the buffer, so it has to begin as silence.
  if (out) std::fill(out, out + frames * 2, std::int16_t{0});
  for (Voice& v : voices_) {
    const std::size_t length = v.clip->frames();
    if (length == 0) {
      // Dropping the loop flag lets the erase at the end remove an empty clip, and skipping it
      // here avoids a wrap by a length of zero.
      v.loop = false;
      v.pos = 0;
      continue;
    }
    const double end = static_cast<double>(length);
    const double step = std::clamp(v.levels.pitch, VoiceLevels::kMinPitch, VoiceLevels::kMaxPitch);
    if (!out) {
      v.pos += step * static_cast<double>(frames);
      if (v.loop) v.pos = std::fmod(v.pos, end);
      continue;
    }
    const std::int16_t* s = v.clip->samples.data();
    const std::size_t channels = v.clip->channels == 1 ? 1 : 2;
    const float gain[2] = {v.levels.left, v.levels.right};
    for (std::size_t f = 0; f < frames; ++f) {
      if (v.pos >= end) {
        if (!v.loop) break;
        // fmod keeps the part of the step past the end, so a loop doesn't drift: position 100.5 in
        // a clip of 100 frames goes on at 0.5.
        v.pos = std::fmod(v.pos, end);
      }
      const auto at = static_cast<std::size_t>(v.pos);
      // The fraction blends two neighbouring frames: at position 2.25, samples 100 and 200 give
      // 125.
      const auto frac = static_cast<float>(v.pos - static_cast<double>(at));
      // The frame after the last is the first again in a loop; a one-shot holds its last.
      const std::size_t next = at + 1 < length ? at + 1 : (v.loop ? 0 : at);
      const std::int16_t* a = s + channels * at;  // a mono frame feeds both sides
      const std::int16_t* b = s + channels * next;
      for (std::size_t c = 0; c < 2; ++c) {
        // With one channel this is 0 for both sides; with two it is c.
        const std::size_t k = c * (channels - 1);
        const float sample = static_cast<float>(a[k]) + static_cast<float>(b[k] - a[k]) * frac;
        long mixed = out[2 * f + c] + std::lround(sample * gain[c]);
        // Loud voices together can pass the 16-bit range; clamping keeps the sum from wrapping
        // round to the opposite sign.
        out[2 * f + c] = static_cast<std::int16_t>(std::clamp(mixed, -32768L, 32767L));
      }
      v.pos += step;
    }
  }
  std::erase_if(voices_, [](const Voice& v) { return !v.loop && v.pos >= static_cast<double>(v.clip->frames()); });
}

// ---- AudioOutput ----

namespace {
void fill_from_mixer(void* mixer, Uint8* stream, int len) {
  // A stereo frame of 16-bit samples is 4 bytes, so 4096 bytes ask for 1024 frames.
  static_cast<AudioMixer*>(mixer)->mix(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(len) / 4);
}
}  // namespace

std::unique_ptr<AudioOutput> AudioOutput::open(AudioMixer& mixer) {
  std::string why;
  const SdlLibrary* sdl = sdl_library(why);
  if (!sdl) {
    log_error("AUDIO", "no sound: " + why);
    return nullptr;
  }
  if (sdl->init_sub_system(SDL_INIT_AUDIO) != 0) {
    log_error("AUDIO", std::string("no sound: ") + sdl->get_error());
    return nullptr;
  }
  SDL_AudioSpec want{};
  want.freq = AudioMixer::kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &fill_from_mixer;
  want.userdata = &mixer;
  SDL_AudioSpec have{};
  SDL_AudioDeviceID device = sdl->open_audio_device(nullptr, 0, &want, &have, 0);  // SDL converts to the card's format
  if (device == 0) {
    log_error("AUDIO", std::string("can't open the sound device: ") + sdl->get_error());
    sdl->quit_sub_system(SDL_INIT_AUDIO);
    return nullptr;
  }
  // SDL opens a device paused; the callback starts running from here.
  sdl->pause_audio_device(device, 0);
  return std::unique_ptr<AudioOutput>(new AudioOutput(*sdl, device));
}

AudioOutput::~AudioOutput() {
  // Closing the device first ends the callbacks, so none can use the mixer afterwards.
  sdl_.close_audio_device(device_);
  sdl_.quit_sub_system(SDL_INIT_AUDIO);
}

// ---- AudioSystem ----

AudioSystem::AudioSystem() = default;

// The output goes first, while the mixer its callback reads is still alive.
AudioSystem::~AudioSystem() { close_output(); }

void AudioSystem::attach(World& world) {
  if (world_ == &world) return;
  if (world_) detach();
  world_ = &world;
  world.add_system(this);
  world.set_service<AudioSystem>(this);
}

void AudioSystem::detach() {
  if (!world_) return;
  for (AudioSource* s : sources_) {
    mixer_.stop(s);
    s->playing_ = false;
  }
  sources_.clear();
  world_->remove_system(this);
  // Another system may have taken over the service since; that one is left in place.
  if (world_->service<AudioSystem>() == this) world_->set_service<AudioSystem>(nullptr);
  world_ = nullptr;
}

bool AudioSystem::open_output() {
  if (!output_) output_ = AudioOutput::open(mixer_);
  return output_ != nullptr;
}

void AudioSystem::close_output() { output_.reset(); }

std::filesystem::path AudioSystem::sounds_dir() const {
  if (!sounds_dir_.empty()) return sounds_dir_;
  if (ContentLibrary* lib = default_content_library()) return lib->root() / "sounds";
  return "sounds";
}

std::shared_ptr<const AudioClip> AudioSystem::clip(const std::string& name) {
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  std::shared_ptr<AudioClip> decoded;
  if (!is_safe_content_name(name)) {
    log_error("AUDIO", "'" + name + "' is not a sound file name below sounds/");
  } else {
    std::string error;
    std::filesystem::path file = sounds_dir() / name;
    decoded = read_wav_file(file, error);
    if (!decoded) log_error("AUDIO", "can't read sound '" + file.string() + "': " + error);
  }
  // A failure is cached as null too, so a bad name is logged once and not read again.
  clips_.emplace(name, decoded);
  return decoded;
}

bool AudioSystem::play(AudioSource& source) {
  if (source.clip.empty()) {
    // A play that fails also silences whatever this source was playing before.
    stop(source);
    return false;
  }
  std::shared_ptr<const AudioClip> c = clip(source.clip);
  if (!c) {
    stop(source);
    return false;
  }
  mixer_.start(&source, std::move(c), levels_of(source, world_ ? world_->master_volume() : 1.0f, listener()),
               source.loop);
  if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
  return true;
}

void AudioSystem::stop(AudioSource& source) {
  mixer_.stop(&source);
  std::erase(sources_, &source);
}

void AudioSystem::refresh_cameras() {
  // Objects are walked again only when the world's structure version changes; enabled state and
  // depth are read fresh in listener().
  if (!world_ || cameras_version_ == world_->structure_version()) return;
  cameras_version_ = world_->structure_version();
  cameras_.clear();
  world_->for_each_object([&](SceneObject& o) {
    for (const Camera* c : o.get_components<Camera>()) cameras_.push_back(c);
  });
}

AudioSystem::Listener AudioSystem::listener() {
  refresh_cameras();
  Listener ear;
  const Camera* best = nullptr;
  // The enabled camera with the greatest depth hears; on a tie the later one in the list wins.
  for (const Camera* c : cameras_)
    if (c->active_and_enabled() && (!best || c->depth >= best->depth)) best = c;
  if (best) {
    const Transform& t = best->object().transform();
    ear = {t.position(), t.right(), true};
  }
  return ear;
}

VoiceLevels AudioSystem::levels_of(const AudioSource& source, float master, const Listener& ear) {
  const float gain = std::max(0.0f, source.volume * master);
  // Sources that aren't spatial, or a world with no listening camera, get this equal gain on both
  // sides.
  VoiceLevels levels{gain, gain, std::clamp(source.pitch, VoiceLevels::kMinPitch, VoiceLevels::kMaxPitch)};
  if (!source.spatial || !ear.present) return levels;
  const Vec3 to = source.transform().position() - ear.position;
  const float d = to.length();
  const float near = std::max(source.min_distance, 0.01f);
  // Full up to the near distance, then falling as near / d, and cut to nothing at max_distance:
  // with 2 and 50, a source 8 away plays at 0.25.
  const float fade = d >= source.max_distance ? 0.0f : (d <= near ? 1.0f : near / d);
  // -1 on the camera's left .. 1 on its right; the far side fades, the near side stays whole.
  const float side = d > 1e-4f ? std::clamp(dot(to, ear.right) / d, -1.0f, 1.0f) : 0.0f;
  // A source at side 0.6 keeps its full gain on the right and 0.4 of it on the left.
  levels.left = gain * fade * std::min(1.0f, 1.0f - side);
  levels.right = gain * fade * std::min(1.0f, 1.0f + side);
  return levels;
}

void AudioSystem::draw(World& world) {
  const float master = world.master_volume();
  const Listener ear = sources_.empty() ? Listener{} : listener();
  for (AudioSource* s : sources_) mixer_.set_levels(s, levels_of(*s, master, ear));
  if (!output_) {
    // Unscaled time keeps sounds at their own speed when game time is slowed. The fraction carries
    // over: 800.6 frames mix 800 now and leave 0.6 for the next draw.
    silent_frames_ += world.time().unscaled_delta * AudioMixer::kRate;
    auto whole = static_cast<std::size_t>(silent_frames_);
    silent_frames_ -= static_cast<double>(whole);
    mixer_.mix(nullptr, whole);
  }
  // This is where a one-shot that has run out in the mixer turns its source's playing_ off, so
  // that can lag the sound's end until the next draw.
  std::erase_if(sources_, [&](AudioSource* s) {
    if (mixer_.playing(s)) return false;
    s->playing_ = false;
    return true;
  });
}

}  // namespace furrow
