// The WAV reader: each sample format and layout decodes to the same levels,
// other rates are resampled to the mixer's, damaged files are refused with the
// reason, and a file reads as its bytes in memory do.
#include "platform/audio/WavFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace furrow::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Low byte first, as WAV files have it, whatever the machine's own order: 0x1234 becomes 34 12.
// Bits above the lowest 16 are dropped.
void put16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(Bytes& b, std::uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
// Copies exactly four characters, so a shorter id has to be padded with blanks, as "fmt " is.
void put_id(Bytes& b, const char* id) { b.insert(b.end(), id, id + 4); }

// A chunk: id, size, body, and the pad byte after an odd-sized body.
Bytes chunk(const char* id, const Bytes& body) {
  Bytes b;
  put_id(b, id);
  // The size counts the body alone. A body of 3 bytes is given as 3 although the chunk takes up 12
  // with its header and pad byte, so a reader has to work out the pad for itself.
  put32(b, static_cast<std::uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() % 2) b.push_back(0);
  return b;
}

// "RIFF", the size of what follows, "WAVE", then the chunks.
Bytes riff(std::initializer_list<Bytes> chunks) {
  Bytes b;
  put_id(b, "RIFF");
  // Holds the place of the size, which is not known until the chunks are in.
  put32(b, 0);
  put_id(b, "WAVE");
  for (const Bytes& c : chunks) b.insert(b.end(), c.begin(), c.end());
  Bytes size;
  // The size leaves out the id and the size field itself: a file with just a 24-byte fmt chunk is
  // 36 bytes long and says 28. It is built on the side and copied in, because put32 can only
  // append.
  put32(size, static_cast<std::uint32_t>(b.size() - 8));
  std::copy(size.begin(), size.end(), b.begin() + 4);
  return b;
}

// The file with four bytes at `at` replaced.
Bytes with(Bytes b, std::size_t at, const char* four) {
  // Works on a copy, so one good file can serve several cases. Four bytes must exist from `at` on:
  // 0 is the RIFF id, 8 the "WAVE" id and 12 the first chunk's id.
  std::memcpy(b.data() + at, four, 4);
  return b;
}
// The file without its last `n` bytes.
Bytes cut(Bytes b, std::size_t n) {
  // The sizes written in the headers stay as they were, which is what makes the file a truncated
  // one. `n` must not exceed the file's length, or the unsigned subtraction wraps.
  b.resize(b.size() - n);
  return b;
}

// The format tags of a fmt chunk. With the extensible tag the real format, PCM or float, is in the
// sub-format field.
constexpr std::uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;

// The defaults describe plain 16-bit mono at the mixer's rate, so a case names just the fields it
// changes. Designated initialisers must follow the order of the members here, which matters when
// adding one.
struct Fmt {
  std::uint16_t tag = kPcm;
  std::uint16_t channels = 1;
  std::uint32_t rate = 44100;
  std::uint16_t bits = 16;
  int block_align = -1;    // -1: channels * bits / 8
  std::uint16_t sub = 0;   // the extensible layout's sub-format
  bool odd_guid = false;   // a sub-format GUID that is not a standard one
  std::size_t length = 0;  // 0: 16, or 40 when extensible; else the chunk is cut or padded to it
};

Bytes fmt_chunk(const Fmt& f) {
  Bytes b;
  // Bytes per frame: 2 channels of 24 bits make 6. A case may give another value to make the
  // header contradict itself.
  const std::uint16_t align = f.block_align >= 0 ? static_cast<std::uint16_t>(f.block_align)
                                                 : static_cast<std::uint16_t>(f.channels * f.bits / 8);
  put16(b, f.tag);
  put16(b, f.channels);
  put32(b, f.rate);
  put32(b, f.rate * align);
  put16(b, align);
  put16(b, f.bits);
  if (f.tag == kExtensible) {
    // The number of bytes that follow in the extension: 2 for the valid bits, 4 for the speakers
    // and 16 for the GUID. With the 16 plain bytes and this field that makes the 40 the reader
    // asks for.
    put16(b, 22);
    put16(b, f.bits);  // valid bits
    put32(b, 0x3);     // front left and right
    // The sub-format tag forms the first 2 bytes of the GUID, and the 14 below complete it.
    put16(b, f.sub);
    for (std::uint8_t x : {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71})
      b.push_back(x);
    // Changing one bit at the end leaves the tag readable but makes the GUID as a whole a
    // different one, so a reader that looked at the tag alone would accept it.
    if (f.odd_guid) b.back() ^= 1;
  }
  // Done after the fields are written: 14 cuts off the bits per sample, 18 adds two zero bytes to
  // a plain chunk. chunk() then records the new length, so the chunk is short or long but not
  // truncated.
  if (f.length) b.resize(f.length);
  return chunk("fmt ", b);
}

// A level that differs by frame and by channel, so a wrong scale, sign, byte
// order or channel shows. Multiples of 256, which 8 bits hold exactly.
std::int16_t level(std::size_t frame, unsigned channel) {
  // Counting from 1 keeps frame 0 from being silent, where a wrong scale or sign would not show.
  const int i = static_cast<int>(frame) + 1;
  // Channel 0 climbs and channel 1 falls twice as fast; -512 x 64 is the lowest value 16 bits
  // hold, so frames must stay below 64. Channels 2 and 3 are constant, so if they leaked into the
  // first two, the levels would be off.
  const int levels[4] = {256 * i, -512 * i, 7936, -7936};
  return static_cast<std::int16_t>(levels[channel]);
}

// `frames` frames of level() in the format `f` describes (the sub-format when extensible).
Bytes samples(const Fmt& f, std::size_t frames) {
  const std::uint16_t tag = f.tag == kExtensible ? f.sub : f.tag;
  Bytes b;
  for (std::size_t i = 0; i < frames; ++i)
    for (unsigned c = 0; c < f.channels; ++c) {
      const std::int16_t v = level(i, c);
      // 8-bit samples are unsigned around 128, so 256 is stored as 129 and -512 as 126. The 24 and
      // 32-bit forms put the level in the top two bytes and filler below it, which the reader has
      // to drop without changing the level.
      const auto u = static_cast<std::uint16_t>(v);
      // A 16-bit value divided by 32768 is exact in a float, so the reader can get the very same
      // level back.
      if (tag == kFloat) put32(b, std::bit_cast<std::uint32_t>(v / 32768.0f));
      else if (f.bits == 8) b.push_back(static_cast<std::uint8_t>(v / 256 + 128));
      else if (f.bits == 16) put16(b, u);
      else if (f.bits == 24) b.insert(b.end(), {0x7F, static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8)});
      else b.insert(b.end(), {0x11, 0x22, static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8)});
    }
  return b;
}

// Reads bytes both ways, from memory and from a file, and expects the same outcome.
class WavRead : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("furrow-wav-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Returns the clip read from memory and leaves that reader's message in `error`; the result from
  // the file is compared and then let go. Callers pass an empty `error`, so a good file also shows
  // that neither reader wrote one.
  std::shared_ptr<AudioClip> read(const Bytes& bytes, std::string& error) {
    std::shared_ptr<AudioClip> clip = read_wav(bytes, error);
    const std::filesystem::path file = dir / "clip.wav";
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before read_wav_file opens the file. Each call overwrites the last one's file.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::string file_error;
    std::shared_ptr<AudioClip> from_file = read_wav_file(file, file_error);
    EXPECT_EQ(file_error, error) << "the file reads as its bytes do";
    EXPECT_EQ(from_file != nullptr, clip != nullptr);
    // If just one of the two failed, the check above has already said so, and there is nothing to
    // compare.
    if (clip && from_file) {
      EXPECT_EQ(from_file->channels, clip->channels);
      EXPECT_EQ(from_file->samples, clip->samples);
    }
    return clip;
  }

  std::filesystem::path dir;
};

TEST_F(WavRead, EachSampleFormatAndLayoutGivesTheSameLevels) {
  struct Case {
    const char* name;
    Fmt fmt;
    int channels;  // in the clip
  };
  // Four channels come out as two: the clip keeps the first two as they are and leaves the others
  // out.
  const Case cases[] = {
      {"8-bit mono", {.bits = 8}, 1},
      {"16-bit mono", {}, 1},
      {"16-bit stereo", {.channels = 2}, 2},
      {"24-bit stereo", {.channels = 2, .bits = 24}, 2},
      {"32-bit mono", {.bits = 32}, 1},
      {"float stereo", {.tag = kFloat, .channels = 2, .bits = 32}, 2},
      {"8-bit, 4 channels", {.channels = 4, .bits = 8}, 2},
      {"16-bit, 4 channels", {.channels = 4}, 2},
      {"extensible 16-bit stereo", {.tag = kExtensible, .channels = 2, .sub = kPcm}, 2},
      {"extensible 24-bit, 4 channels", {.tag = kExtensible, .channels = 4, .bits = 24, .sub = kPcm}, 2},
      {"extensible float mono", {.tag = kExtensible, .bits = 32, .sub = kFloat}, 1},
      {"fmt chunk with an extra size field", {.length = 18}, 1},
  };
  // Few enough for level(): the lowest value is -512 x 16 = -8192.
  constexpr std::size_t kFrames = 16;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto clip = read(riff({fmt_chunk(c.fmt), chunk("data", samples(c.fmt, kFrames))}), error);
    // Stops the test here on failure, since the lines below use the clip.
    ASSERT_TRUE(clip) << error;
    ASSERT_EQ(clip->channels, c.channels);
    ASSERT_EQ(clip->frames(), kFrames);
    for (std::size_t i = 0; i < kFrames; ++i)
      for (int ch = 0; ch < c.channels; ++ch)
        ASSERT_EQ(clip->samples[i * c.channels + ch], level(i, ch)) << "frame " << i << ", channel " << ch;
  }
}

TEST_F(WavRead, FloatSamplesAreScaledAndHeldToSixteenBits) {
  struct Case {
    float value;
    std::int16_t expected;
  };
  // The scale is 32768, so 0.5 gives 16384 and -1 gives -32768 exactly. 1.0 would give 32768, one
  // more than fits, and is held at 32767, as are larger values. NaN has no place on the scale and
  // becomes silence.
  const Case cases[] = {{0.5f, 16384}, {-0.25f, -8192}, {1.0f, 32767},  {-1.0f, -32768},
                        {2.0f, 32767}, {-7.5f, -32768}, {1e30f, 32767}, {std::numeric_limits<float>::quiet_NaN(), 0},
                        {-1e-9f, 0}};
  // One channel, so sample i of the clip belongs to case i.
  Bytes data;
  for (const Case& c : cases) put32(data, std::bit_cast<std::uint32_t>(c.value));
  std::string error;
  auto clip = read(riff({fmt_chunk({.tag = kFloat, .bits = 32}), chunk("data", data)}), error);
  ASSERT_TRUE(clip) << error;
  ASSERT_EQ(clip->frames(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(clip->samples[i], cases[i].expected) << cases[i].value;
}

TEST_F(WavRead, OtherRatesAreResampledToTheMixersRate) {
  // A ramp stays a ramp at the new rate: frame i lies at i * rate / 44100 frames of the file.
  struct Case {
    std::uint32_t rate;
    std::uint16_t channels;
    std::size_t frames, expected_frames;
  };
  // The length is frames x 44100 / rate: 100 at 22050 Hz become 200, 480 at 48000 Hz become 441
  // and 80 at 8000 Hz also 441. Both directions are covered, with fewer frames out than in and
  // with more.
  const Case cases[] = {{22050, 1, 100, 200}, {22050, 2, 100, 200}, {48000, 1, 480, 441}, {8000, 2, 80, 441}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels");
    // The channels slope differently, so mixing them up while blending would show. The steepest
    // value, 50 x 479 = 23950, fits 16 bits.
    const auto ramp = [](double frame, unsigned channel) { return (channel ? -25.0 : 50.0) * frame; };
    Bytes data;
    for (std::size_t i = 0; i < c.frames; ++i)
      for (unsigned ch = 0; ch < c.channels; ++ch)
        put16(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(ramp(static_cast<double>(i), ch))));
    std::string error;
    auto clip = read(riff({fmt_chunk({.channels = c.channels, .rate = c.rate}), chunk("data", data)}), error);
    ASSERT_TRUE(clip) << error;
    ASSERT_EQ(clip->channels, c.channels);
    ASSERT_EQ(clip->frames(), c.expected_frames);
    // Clip frame 199 at 22050 Hz falls on file frame 99.5, which has no next frame to blend with,
    // so 99 is expected.
    const double last = static_cast<double>(c.frames - 1);
    for (std::size_t i = 0; i < clip->frames(); ++i) {
      const double at = std::min(last, static_cast<double>(i) * c.rate / AudioMixer::kRate);  // the last frame holds
      for (unsigned ch = 0; ch < c.channels; ++ch)
        ASSERT_NEAR(clip->samples[i * c.channels + ch], ramp(at, ch), 1.0) << "frame " << i << ", channel " << ch;
    }
  }
}

TEST_F(WavRead, AClipMayLastUpToTenMinutesAtTheMixersRate) {
  // 600 frames at 1 Hz: a ramp from -32768 up by 256 a frame, wrapping, so every frame differs from the next.
  Bytes data;
  // The cast wraps after 255, so frame 256 starts at the bottom again. Bytes are centred on 128,
  // which makes 0 the lowest level.
  for (int i = 0; i < 600; ++i) data.push_back(static_cast<std::uint8_t>(i));
  std::string error;
  auto clip = read(riff({fmt_chunk({.rate = 1, .bits = 8}), chunk("data", data)}), error);
  ASSERT_TRUE(clip) << error;
  // 600 frames at 1 Hz are 600 s, exactly the limit, and still accepted; 601 are refused in the
  // test of damaged files.
  ASSERT_EQ(clip->frames(), std::size_t{kMaxWavSeconds} * AudioMixer::kRate);
  // A whole second falls right on a file frame, so no blending is involved: second 300 is byte 44,
  // which gives (44 - 128) x 256 = -21504.
  for (std::size_t second : {0, 1, 300, 599})
    EXPECT_EQ(clip->samples[second * AudioMixer::kRate], (static_cast<int>(second % 256) - 128) * 256) << second;
  // Half way from -32768 to -32512 is -32640.
  EXPECT_EQ(clip->samples[AudioMixer::kRate / 2], (0 - 128) * 256 + 128);  // half way to the next frame
  EXPECT_EQ(clip->samples.back(), (599 % 256 - 128) * 256);                // the last frame holds
}

TEST_F(WavRead, ChunksAroundTheSamplesAreSkippedAndAPartialFrameIsDropped) {
  const Bytes fmt = fmt_chunk({.channels = 2});
  const Bytes two_frames = samples({.channels = 2}, 2);
  Bytes partial = two_frames;
  // A frame is 4 bytes here, so 3 more leave the third one incomplete. They also make the body 11
  // bytes long, an odd size, which the case without a pad byte needs.
  partial.insert(partial.end(), {1, 2, 3});  // most of a third frame
  Bytes wrong_riff_size = riff({fmt, chunk("data", two_frames)});
  // The reader has to go by the bytes it has, not by this size, to find the chunks at all.
  std::memset(wrong_riff_size.data() + 4, 0, 4);
  struct Case {
    const char* name;
    Bytes file;
    std::size_t frames;
  };
  // The 3-byte LIST ahead of fmt is followed by a pad byte; a reader that did not skip it would
  // look for the next id one byte early. An empty data chunk is a valid sound of no frames, not an
  // error.
  const Case cases[] = {
      {"odd-sized chunks before and after fmt",
       riff({chunk("LIST", {'a', 'b', 'c'}), fmt, chunk("fact", {9}), chunk("data", two_frames)}), 2},
      {"a chunk after the data", riff({fmt, chunk("data", two_frames), chunk("LIST", {'x'})}), 2},
      {"a RIFF size of 0", wrong_riff_size, 2},
      {"a partial last frame", riff({fmt, chunk("data", partial)}), 2},
      {"an odd-sized data chunk without its pad byte at the end", cut(riff({fmt, chunk("data", partial)}), 1), 2},
      {"an empty data chunk", riff({fmt, chunk("data", {})}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto clip = read(c.file, error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels, 2);
    ASSERT_EQ(clip->frames(), c.frames);
    for (std::size_t i = 0; i < c.frames; ++i) {
      EXPECT_EQ(clip->samples[2 * i], level(i, 0));
      EXPECT_EQ(clip->samples[2 * i + 1], level(i, 1));
    }
  }
}

TEST_F(WavRead, ADamagedOrUnsupportedFileIsRefusedWithTheReason) {
  // 24 bytes with its header. After the 12 bytes of the RIFF header it starts at byte 12 and the
  // next chunk at 36, the offsets that the messages below give.
  const Bytes fmt = fmt_chunk({});
  // 5 frames of 2 bytes: an even size, so no pad byte gets in the way.
  const Bytes data = chunk("data", samples({}, 5));
  const Bytes list = chunk("LIST", Bytes(40));
  struct Case {
    const char* name;
    Bytes file;
    std::string error;
  };
  // Where a file is cut, the bytes left are the body less the cut: 1000 - 990, 40 - 30 and 16 - 6
  // each leave 10. Most other cases change one header field in an otherwise good file, so that no
  // second fault can be the one reported.
  const Case cases[] = {
      {"an empty file", {}, "not a RIFF/WAVE file (0 bytes)"},
      {"big-endian RIFF", with(riff({fmt, data}), 0, "RIFX"), "not a RIFF/WAVE file"},
      {"RIFF but not WAVE", with(riff({fmt, data}), 8, "AVI "), "not a RIFF/WAVE file"},
      {"no chunks", riff({}), "no fmt chunk"},
      {"no data", riff({fmt, chunk("LIST", {1, 2})}), "no data chunk"},
      {"data first", riff({data, fmt}), "the data chunk at byte 12 comes before the fmt chunk"},
      {"data cut short", cut(riff({fmt, chunk("data", Bytes(1000))}), 990),
       "data chunk at byte 36 runs past the end of the file (1000 bytes, 10 left)"},
      {"a chunk cut short", cut(riff({fmt, list}), 30),
       "chunk 'LIST' at byte 36 runs past the end of the file (40 bytes, 10 left)"},
      {"an id that is not text", cut(with(riff({list}), 12, "\x00\xFF\x01\x02"), 30),
       "chunk 0x00FF0102 at byte 12 runs past the end of the file (40 bytes, 10 left)"},
      {"fmt cut short", cut(riff({fmt}), 6), "fmt chunk at byte 12 runs past the end of the file (16 bytes, 10 left)"},
      {"fmt too short", riff({fmt_chunk({.length = 14}), data}), "fmt chunk of 14 bytes is too short (16 needed)"},
      {"two fmt chunks", riff({fmt, fmt, data}), "a second fmt chunk at byte 36"},
      {"ADPCM", riff({fmt_chunk({.tag = 2, .bits = 4}), data}),
       "unsupported format tag 0x0002 (PCM 0x0001, float 0x0003 and extensible 0xFFFE are read)"},
      {"extensible fmt too short", riff({fmt_chunk({.tag = kExtensible, .sub = kPcm, .length = 18}), data}),
       "extensible fmt chunk of 18 bytes is too short (40 needed)"},
      {"extensible ADPCM", riff({fmt_chunk({.tag = kExtensible, .sub = 2}), data}),
       "unsupported extensible sub-format 0x0002 (PCM 0x0001 and float 0x0003 are read)"},
      {"extensible, another GUID", riff({fmt_chunk({.tag = kExtensible, .sub = kPcm, .odd_guid = true}), data}),
       "unsupported extensible sub-format (not a standard format GUID)"},
      {"0 channels", riff({fmt_chunk({.channels = 0}), data}), "0 channels"},
      {"12-bit PCM", riff({fmt_chunk({.bits = 12}), data}), "PCM with 12 bits per sample (8, 16, 24 or 32 are read)"},
      {"64-bit float", riff({fmt_chunk({.tag = kFloat, .bits = 64}), data}),
       "float with 64 bits per sample (32 is read)"},
      {"block align of one channel", riff({fmt_chunk({.channels = 2, .block_align = 2}), data}),
       "block align 2 does not match 2 channels of 16 bits (4 bytes)"},
      {"rate 0", riff({fmt_chunk({.rate = 0}), data}), "sample rate 0 (1 to 384000 are read)"},
      {"rate too high", riff({fmt_chunk({.rate = 384001}), data}), "sample rate 384001 (1 to 384000 are read)"},
      {"too long at the mixer's rate", riff({fmt_chunk({.rate = 1, .bits = 8}), chunk("data", Bytes(601, 128))}),
       "the sound lasts more than 600 seconds (601 frames at 1 Hz)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    // The helper also expects the same message from the file on disk, so a reason must not depend
    // on where the bytes came from.
    EXPECT_FALSE(read(c.file, error));
    // The whole message is compared, so a change of wording in the reader has to be made here too.
    EXPECT_EQ(error, c.error);
  }
}

TEST_F(WavRead, AFileThatCantBeOpenedIsNamedSo) {
  struct Case {
    std::filesystem::path file;
    std::string error;
  };
  // The second half of each message is the system's own text for the failure. A directory has to
  // be turned away at this stage too, not later as a file with no RIFF header.
  for (const Case& c : {Case{dir / "missing.wav", "can't open the file: No such file or directory"},
                        Case{dir, "can't open the file: Is a directory"}}) {
    std::string error;
    // Called directly, since the helper writes a file first and there are no bytes to write here.
    EXPECT_FALSE(read_wav_file(c.file, error)) << c.file;
    EXPECT_EQ(error, c.error) << c.file;
  }
}

TEST(WavShipped, TheGamesSoundsAreReadAsTheyAreMadeMonoAtTheMixersRate) {
  struct Case {
    const char* name;
    std::size_t frames;
  };
  // At 44100 frames a second these are 3.2 s and 0.54 s. The counts belong to the sound files and
  // have to change with them.
  for (const Case& c : {Case{"menu_music.wav", 141120}, Case{"start.wav", 23814}}) {
    SCOPED_TRACE(c.name);
    // The folder comes from a macro that the build has to define.
    const std::filesystem::path file = std::filesystem::path(FURROW_CONTENT_SOURCE_DIR) / "sounds" / c.name;
    std::string error;
    auto clip = read_wav_file(file, error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels, 1);
    EXPECT_EQ(clip->frames(), c.frames);
    std::ifstream in(file, std::ios::binary);
    // Read in one go as raw bytes. The last check takes the final two as a sample, low byte first,
    // so it needs the data chunk to end the file, with no pad byte or further chunk behind it.
    const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto from_memory = read_wav(bytes, error);
    ASSERT_TRUE(from_memory) << error;
    // The path through the file and the path through memory must give identical samples, here for
    // real sounds and not just for made-up ones.
    EXPECT_EQ(clip->samples, from_memory->samples);
    // The samples are the file's: its last 16-bit value is the clip's last sample.
    EXPECT_EQ(clip->samples.back(), static_cast<std::int16_t>(bytes[bytes.size() - 2] | bytes.back() << 8));
  }
}

}  // namespace
}  // namespace furrow::testing
