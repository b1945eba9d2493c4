// Fuzz target: a sound file of any bytes, read as the game reads its clips (from
// a file) and from memory. Both readings agree; a refused file gives a reason; a
// clip is mono or stereo, whole frames, no longer than a clip may last, and
// plays through the mixer, once and looped.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/audio/WavFile.h"

namespace fs = std::filesystem;

namespace {
fs::path g_file;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  furrow::fuzz::quiet_log();
  std::error_code ec;
  const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
  g_file = base / ("furrow-fuzz-wav-" + std::to_string(::getpid()) + ".wav");
  std::atexit([] {
    std::error_code ec;
    fs::remove(g_file, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace furrow;
  std::string error;
  std::shared_ptr<AudioClip> clip = read_wav(std::span<const std::uint8_t>(data, size), error);

  std::ofstream(g_file, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  std::string file_error;
  std::shared_ptr<AudioClip> from_file = read_wav_file(g_file, file_error);
  fuzz::expect(file_error == error, "the file and its bytes in memory were refused differently");
  fuzz::expect((from_file != nullptr) == (clip != nullptr), "the file and its bytes in memory read differently");
  if (!clip) {
    fuzz::expect(!error.empty(), "a refused sound gave no reason");
    return 0;
  }
  fuzz::expect(from_file->channels == clip->channels && from_file->samples == clip->samples,
               "the file and its bytes in memory gave different clips");
  fuzz::expect(clip->channels == 1 || clip->channels == 2, "a clip that is neither mono nor stereo");
  fuzz::expect(clip->samples.size() % static_cast<std::size_t>(clip->channels) == 0, "a clip with a partial frame");
  fuzz::expect(clip->frames() <= std::size_t{kMaxWavSeconds} * AudioMixer::kRate, "a clip longer than allowed");

  AudioMixer mixer;
  int once = 0, looped = 0;
  mixer.start(&once, clip, 1.0f, false);
  mixer.start(&looped, clip, 0.5f, true);
  std::vector<std::int16_t> out(2 * 512);
  mixer.mix(out.data(), 512);
  mixer.mix(nullptr, 1000);
  mixer.mix(out.data(), 512);
  fuzz::expect(mixer.playing(&looped) == (clip->frames() > 0), "a looped clip with frames stopped");
  return 0;
}
