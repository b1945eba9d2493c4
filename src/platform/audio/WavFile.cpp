#include "platform/audio/WavFile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#if defined(__clang__)
#define FURROW_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define FURROW_NO_COVERAGE
#endif

namespace furrow {

namespace {

constexpr std::uint16_t kPcm = 0x0001, kFloat = 0x0003, kExtensible = 0xFFFE;
constexpr std::uint32_t kMaxRate = 384000;
constexpr std::uint64_t kMaxFrames = std::uint64_t{kMaxWavSeconds} * AudioMixer::kRate;

std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::int16_t s16(std::uint8_t low, std::uint8_t high) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
}

std::string hex4(unsigned v) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", v & 0xFFFFu);
  return text;
}

// How a chunk is named in errors: "fmt chunk", "data chunk", "chunk 'LIST'", or
// its id in hex when that is not text.
std::string chunk_label(const std::uint8_t* id) {
  if (std::memcmp(id, "fmt ", 4) == 0) return "fmt chunk";
  if (std::memcmp(id, "data", 4) == 0) return "data chunk";
  if (std::all_of(id, id + 4, [](std::uint8_t c) { return c >= 0x20 && c < 0x7F && c != '\''; }))
    return "chunk '" + std::string(reinterpret_cast<const char*>(id), 4) + "'";
  char text[16];
  std::snprintf(text, sizeof text, "0x%02X%02X%02X%02X", id[0], id[1], id[2], id[3]);
  return std::string("chunk ") + text;
}

struct Format {
  std::uint16_t tag = 0;  // kPcm or kFloat (the extensible layout's sub-format)
  unsigned channels = 0;
  std::uint32_t rate = 0;
  unsigned block_align = 0;
  unsigned bits = 0;
};

// The fields of a fmt chunk of `length` bytes whose first (at most) 40 are in `b`;
// false and `error` set when they are not a format this reader takes.
bool parse_fmt(const std::uint8_t* b, std::uint64_t length, Format& f, std::string& error) {
  if (length < 16) {
    error = "fmt chunk of " + std::to_string(length) + " bytes is too short (16 needed)";
    return false;
  }
  f.tag = u16(b);
  f.channels = u16(b + 2);
  f.rate = u32(b + 4);
  f.block_align = u16(b + 12);
  f.bits = u16(b + 14);
  if (f.tag == kExtensible) {
    if (length < 40) {
      error = "extensible fmt chunk of " + std::to_string(length) + " bytes is too short (40 needed)";
      return false;
    }
    // The sub-format is a GUID: the format tag, then the same 14 bytes for every standard format.
    static constexpr std::uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                   0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    const std::uint16_t sub = u16(b + 24);
    if (std::memcmp(b + 26, kGuidTail, sizeof kGuidTail) != 0) {
      error = "unsupported extensible sub-format (not a standard format GUID)";
      return false;
    }
    if (sub != kPcm && sub != kFloat) {
      error = "unsupported extensible sub-format " + hex4(sub) + " (PCM 0x0001 and float 0x0003 are read)";
      return false;
    }
    f.tag = sub;
  } else if (f.tag != kPcm && f.tag != kFloat) {
    error = "unsupported format tag " + hex4(f.tag) + " (PCM 0x0001, float 0x0003 and extensible 0xFFFE are read)";
    return false;
  }
  if (f.channels == 0) {
    error = "0 channels";
    return false;
  }
  if (f.tag == kPcm && f.bits != 8 && f.bits != 16 && f.bits != 24 && f.bits != 32) {
    error = "PCM with " + std::to_string(f.bits) + " bits per sample (8, 16, 24 or 32 are read)";
    return false;
  }
  if (f.tag == kFloat && f.bits != 32) {
    error = "float with " + std::to_string(f.bits) + " bits per sample (32 is read)";
    return false;
  }
  const unsigned long frame_bytes = static_cast<unsigned long>(f.channels) * (f.bits / 8);
  if (f.block_align != frame_bytes) {
    error = "block align " + std::to_string(f.block_align) + " does not match " + std::to_string(f.channels) +
            " channels of " + std::to_string(f.bits) + " bits (" + std::to_string(frame_bytes) + " bytes)";
    return false;
  }
  if (f.rate == 0 || f.rate > kMaxRate) {
    error = "sample rate " + std::to_string(f.rate) + " (1 to " + std::to_string(kMaxRate) + " are read)";
    return false;
  }
  return true;
}

// The bytes of a file held in memory.
class MemorySource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t size() const { return bytes_.size(); }
  // Callers read only what size() says is there.
  bool read(std::uint64_t at, std::size_t n, void* out) {
    if (n) std::memcpy(out, bytes_.data() + at, n);
    return true;
  }
  bool view(std::uint64_t at, std::size_t n, std::vector<std::uint8_t>&, std::span<const std::uint8_t>& out) {
    out = bytes_.subspan(static_cast<std::size_t>(at), n);
    return true;
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

// An open file of a known size, read where asked.
class FileSource {
 public:
  FileSource(std::ifstream& in, std::uint64_t size) : in_(in), size_(size) {}
  std::uint64_t size() const { return size_; }
  bool read(std::uint64_t at, std::size_t n, void* out) {
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(at));
    in_.read(static_cast<char*>(out), static_cast<std::streamsize>(n));
    return in_.good() && static_cast<std::size_t>(in_.gcount()) == n;
  }
  bool view(std::uint64_t at, std::size_t n, std::vector<std::uint8_t>& scratch, std::span<const std::uint8_t>& out) {
    scratch.resize(n);
    out = scratch;
    return read(at, n, scratch.data());
  }

 private:
  std::ifstream& in_;
  std::uint64_t size_;
};

std::string read_failed(std::uint64_t at) {
  return "can't read the file at byte " + std::to_string(at) + " (it ended early or changed while being read)";
}

// Walks the chunks up to the data chunk; false and `error` set when the file is refused.
template <class Source>
bool find_data(Source& src, Format& f, std::uint64_t& data_at, std::uint64_t& data_size, std::string& error) {
  const std::uint64_t size = src.size();
  std::uint8_t riff[12];
  if (size < 12) {
    error = "not a RIFF/WAVE file (" + std::to_string(size) + " bytes)";
    return false;
  }
  if (!src.read(0, 12, riff)) {
    error = read_failed(0);
    return false;
  }
  if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) {
    error = "not a RIFF/WAVE file";
    return false;
  }
  // The RIFF size is not trusted (some writers leave it 0 or wrong): chunks are walked to the data chunk.
  bool have_fmt = false;
  for (std::uint64_t at = 12; at + 8 <= size;) {
    std::uint8_t head[8];
    if (!src.read(at, 8, head)) {
      error = read_failed(at);
      return false;
    }
    const std::uint64_t length = u32(head + 4), body = at + 8, left = size - body;
    const bool is_fmt = std::memcmp(head, "fmt ", 4) == 0, is_data = std::memcmp(head, "data", 4) == 0;
    if (is_data && !have_fmt) {
      error = "the data chunk at byte " + std::to_string(at) + " comes before the fmt chunk";
      return false;
    }
    if (length > left) {
      error = chunk_label(head) + " at byte " + std::to_string(at) + " runs past the end of the file (" +
              std::to_string(length) + " bytes, " + std::to_string(left) + " left)";
      return false;
    }
    if (is_fmt) {
      if (have_fmt) {
        error = "a second fmt chunk at byte " + std::to_string(at);
        return false;
      }
      std::uint8_t b[40] = {};
      if (!src.read(body, static_cast<std::size_t>(std::min<std::uint64_t>(length, sizeof b)), b)) {
        error = read_failed(body);
        return false;
      }
      if (!parse_fmt(b, length, f, error)) return false;
      have_fmt = true;
    } else if (is_data) {
      data_at = body;
      data_size = length;
      return true;
    }
    at = body + length + (length & 1);
  }
  error = have_fmt ? "no data chunk" : "no fmt chunk";
  return false;
}

// One sample of the file as 16 bits.
std::int16_t pcm8(const std::uint8_t* p) { return static_cast<std::int16_t>((p[0] - 128) * 256); }
std::int16_t pcm16(const std::uint8_t* p) { return s16(p[0], p[1]); }
std::int16_t pcm24(const std::uint8_t* p) { return s16(p[1], p[2]); }
std::int16_t pcm32(const std::uint8_t* p) { return s16(p[2], p[3]); }
std::int16_t float32(const std::uint8_t* p) {
  const float x = std::bit_cast<float>(u32(p));
  if (std::isnan(x)) return 0;
  return static_cast<std::int16_t>(std::lround(std::clamp(static_cast<double>(x) * 32768.0, -32768.0, 32767.0)));
}

// The first `channels` samples of each frame, interleaved.
template <std::int16_t (*Sample)(const std::uint8_t*)>
void take_samples(std::span<const std::uint8_t> raw, const Format& f, unsigned channels,
                  std::vector<std::int16_t>& out) {
  const unsigned width = f.bits / 8;
  std::int16_t* o = out.data();
  for (std::size_t at = 0; at + f.block_align <= raw.size(); at += f.block_align)
    for (unsigned c = 0; c < channels; ++c) *o++ = Sample(raw.data() + at + c * width);
}

// Linear interpolation from `rate` to the mixer's rate: output frame i is at
// i * rate / kRate input frames, exactly (the division is by a constant), with
// the weight of the next frame in 15 bits. `in` ends with a copy of its last
// frame, so the last frame holds past the end without a test in the loop.
// NOTE: the loop has no branch worth a fuzzer's coverage, and tracing each of its
// sanitizer checks made one long clip take seconds in the fuzz build; it is left out.
template <unsigned Channels>
FURROW_NO_COVERAGE void resample(const std::int16_t* in, std::uint32_t rate, std::int16_t* out,
                                 std::uint64_t out_frames) {
  constexpr std::uint64_t kRate = AudioMixer::kRate;
  auto lerp = [](const std::int16_t* a, int t) {  // |next - this| * t stays below 2^31
    return static_cast<std::int16_t>(a[0] + (((a[Channels] - a[0]) * t + 0x4000) >> 15));
  };
  for (std::uint64_t position = 0; out_frames--; position += rate) {  // in 1/kRate input frames
    const std::int16_t* a = in + position / kRate * Channels;
    const int t = static_cast<int>(position % kRate * 32768 / kRate);
    *out++ = lerp(a, t);
    if constexpr (Channels == 2) *out++ = lerp(a + 1, t);
  }
}

template <class Source>
std::shared_ptr<AudioClip> read_clip(Source& src, std::string& error) {
  Format f;
  std::uint64_t data_at = 0, data_size = 0;
  if (!find_data(src, f, data_at, data_size, error)) return nullptr;

  const std::uint64_t in_frames = data_size / f.block_align;  // a partial last frame is dropped
  const unsigned channels = std::min(f.channels, 2u);
  const std::uint64_t out_frames =
      f.rate == AudioMixer::kRate ? in_frames : (in_frames * AudioMixer::kRate + f.rate - 1) / f.rate;
  if (out_frames > kMaxFrames) {
    error = "the sound lasts more than " + std::to_string(kMaxWavSeconds) + " seconds (" + std::to_string(in_frames) +
            " frames at " + std::to_string(f.rate) + " Hz)";
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  clip->channels = static_cast<int>(channels);
  if (in_frames == 0) return clip;

  // What the game ships: the file's samples are the clip's.
  if (f.tag == kPcm && f.bits == 16 && f.channels <= 2 && f.rate == AudioMixer::kRate) {
    clip->samples.resize(static_cast<std::size_t>(in_frames) * channels);
    if (!src.read(data_at, clip->samples.size() * sizeof(std::int16_t), clip->samples.data())) {
      error = read_failed(data_at);
      return nullptr;
    }
    if constexpr (std::endian::native == std::endian::big) {
      for (std::int16_t& s : clip->samples) {
        const auto u = static_cast<std::uint16_t>(s);
        s = static_cast<std::int16_t>(static_cast<std::uint16_t>(u >> 8 | u << 8));
      }
    }
    return clip;
  }

  std::vector<std::uint8_t> scratch;
  std::span<const std::uint8_t> raw;
  if (!src.view(data_at, static_cast<std::size_t>(in_frames * f.block_align), scratch, raw)) {
    error = read_failed(data_at);
    return nullptr;
  }
  std::vector<std::int16_t> samples;
  samples.reserve(static_cast<std::size_t>(in_frames + 1) * channels);  // room for resample()'s extra frame
  samples.resize(static_cast<std::size_t>(in_frames) * channels);
  if (f.tag == kFloat) take_samples<float32>(raw, f, channels, samples);
  else if (f.bits == 8) take_samples<pcm8>(raw, f, channels, samples);
  else if (f.bits == 16) take_samples<pcm16>(raw, f, channels, samples);
  else if (f.bits == 24) take_samples<pcm24>(raw, f, channels, samples);
  else take_samples<pcm32>(raw, f, channels, samples);
  scratch = {};
  if (f.rate == AudioMixer::kRate) {
    clip->samples = std::move(samples);
    return clip;
  }
  for (unsigned c = 0; c < channels; ++c) samples.push_back(samples[samples.size() - channels]);
  clip->samples.resize(static_cast<std::size_t>(out_frames) * channels);
  if (channels == 1) resample<1>(samples.data(), f.rate, clip->samples.data(), out_frames);
  else resample<2>(samples.data(), f.rate, clip->samples.data(), out_frames);
  return clip;
}

}  // namespace

std::shared_ptr<AudioClip> read_wav(std::span<const std::uint8_t> bytes, std::string& error) {
  MemorySource src(bytes);
  return read_clip(src, error);
}

std::shared_ptr<AudioClip> read_wav_file(const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) {
    error = "can't open the file: " + ec.message();
    return nullptr;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "can't open the file";
    return nullptr;
  }
  FileSource src(in, size);
  return read_clip(src, error);
}

}  // namespace furrow

#undef FURROW_NO_COVERAGE
