// The game's WAV reader: RIFF/WAVE files made by sound tools, read into a clip
// the mixer plays (16-bit samples at AudioMixer::kRate, mono or stereo).
//
// Read: PCM with 8 (unsigned), 16, 24 or 32 bits per sample, 32-bit IEEE float,
// and the extensible layout (format tag 0xFFFE) holding either. One or two
// channels stay as they are; of more, the first two are kept. Samples keep their
// top 16 bits (8-bit ones are widened, floats scaled by 32768 and held to 16 bits);
// any other sample rate from 1 to 384000 is resampled to 44,100 Hz by linear
// interpolation. Chunks other than "fmt " and "data" are skipped (odd sizes are
// padded to even), and "fmt " must come before "data". A clip lasts at most
// kMaxWavSeconds at the mixer's rate.
//
// Refused, with a reason naming what is wrong: anything that is not RIFF/WAVE, a
// missing or short fmt chunk, a chunk (data included) that runs past the end of
// the file, other formats, 0 channels, other sample sizes, a block align that
// does not match the channels and sample size, a sample rate outside 1..384000,
// a clip too long. Nothing is allocated before its size is checked against the
// bytes present.
//
// 16-bit PCM at 44,100 Hz (what the game ships) goes from the file straight into
// the clip's samples, sized once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "platform/audio/Audio.h"

namespace furrow {

inline constexpr int kMaxWavSeconds = 600;

// A clip from the bytes of a WAV file; nullptr and `error` set when refused.
std::shared_ptr<AudioClip> read_wav(std::span<const std::uint8_t> bytes, std::string& error);
// The same from a file, reading its header in small reads and then its data.
std::shared_ptr<AudioClip> read_wav_file(const std::filesystem::path& file, std::string& error);

}  // namespace furrow
