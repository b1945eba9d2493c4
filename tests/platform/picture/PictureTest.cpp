// Decoding pictures from content files and downloads: the right pixels for every kind of
// PNG and JPEG, a damaged one refused saying where it breaks, a huge one refused from its
// header; pictures larger than they are shown are scaled down by area averaging.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>

#include "TestPictures.h"
#include "platform/picture/Picture.h"
#include "platform/picture/PictureDecoders.h"

namespace furrow {
namespace {

std::shared_ptr<const Picture> decode(const std::string& bytes, std::string& why,
                                      std::size_t max_pixels = 4096 * 4096) {
  return decode_picture(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), why, max_pixels);
}

std::string seed_file(const std::string& name) {
  std::ifstream in(std::string(FURROW_TEST_SOURCE_DIR "/../fuzz/corpus/picture/") + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The N of "damaged picture (FORMAT at byte N: ...)"; npos when `why` does not say so.
std::size_t damaged_at(const std::string& why, const std::string& format) {
  const std::string lead = "damaged picture (" + format + " at byte ";
  if (why.rfind(lead, 0) != 0) return std::string::npos;
  return std::stoul(why.substr(lead.size()));
}

// One way to damage a good picture, and what the refusal is to say.
struct Damage {
  const char* name;
  std::function<void(std::string&)> damage;
  std::size_t from, to;  // where the damage is said to be, at the least and the most
  const char* what;
};

// Each damage done to `good` makes a picture that is refused, saying what and where.
template <std::size_t N>
void expect_refused_where_damaged(const std::string& good, const Damage (&cases)[N], const std::string& format) {
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bad = good;
    c.damage(bad);
    ASSERT_NE(bad, good);
    std::string why;
    EXPECT_EQ(decode(bad, why), nullptr);
    EXPECT_NE(why.find(c.what), std::string::npos) << why;
    const std::size_t at = damaged_at(why, format);
    ASSERT_NE(at, std::string::npos) << why;
    EXPECT_GE(at, c.from) << why;
    EXPECT_LE(at, c.to) << why;
  }
}

std::size_t segment_end(const std::string& jpeg, std::size_t marker) {
  return marker + 2 +
         (static_cast<unsigned char>(jpeg[marker + 2]) << 8 | static_cast<unsigned char>(jpeg[marker + 3]));
}

// Where each Huffman table of the first table segment keeps its 16 code counts.
std::vector<std::size_t> table_counts(const std::string& jpeg) {
  std::size_t m = jpeg.find("\xFF\xC4");
  EXPECT_NE(m, std::string::npos) << "a JPEG with a Huffman table segment";
  std::vector<std::size_t> out;
  for (std::size_t p = m + 4; p < segment_end(jpeg, m);) {
    out.push_back(p + 1);
    std::size_t codes = 0;
    for (std::size_t i = 0; i < 16; ++i) codes += static_cast<unsigned char>(jpeg[p + 1 + i]);
    p += 17 + codes;
  }
  return out;
}

// Every kind of PNG decodes to the pixels it holds: each colour type, 16-bit samples,
// a palette, interlacing (the seed pictures of the fuzzer, written by their generator).
TEST(Picture, EveryKindOfPngDecodesToItsPixels) {
  using Pixel = std::array<int, 4>;
  struct Case {
    const char* file;
    int w, h;
    std::function<Pixel(int, int)> pixel;
  };
  const Case cases[] = {
      {"rgba_4x4.png", 4, 4,
       [](int x, int y) {
         return Pixel{x * 60, y * 60, 128, 255};
       }},
      {"rgb_3x2.png", 3, 2,
       [](int, int y) {
         return Pixel{200, 40 * y, 10, 255};
       }},
      {"grey_8x1.png", 8, 1,
       [](int x, int) {
         return Pixel{32 * x, 32 * x, 32 * x, 255};
       }},
      {"grey16_2x2.png", 2, 2,
       [](int x, int) {
         return x ? Pixel{255, 255, 255, 255} : Pixel{0x12, 0x12, 0x12, 255};
       }},
      {"grey_alpha_2x2.png", 2, 2,
       [](int x, int) {
         return x ? Pixel{0x40, 0x40, 0x40, 0x10} : Pixel{0x80, 0x80, 0x80, 255};
       }},
      {"palette_4x2.png", 4, 2,
       [](int x, int) {
         const Pixel colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
         return colours[x];
       }},
      {"interlaced_5x5.png", 5, 5,
       [](int, int y) {
         return Pixel{50 * y, 0, 255 - 50 * y, 255};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string why;
    std::shared_ptr<const Picture> p = decode(seed_file(c.file), why);
    ASSERT_TRUE(p) << why;
    ASSERT_EQ(p->width, c.w);
    ASSERT_EQ(p->height, c.h);
    ASSERT_EQ(p->rgba.size(), static_cast<std::size_t>(c.w * c.h * 4));
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const std::uint8_t* got = &p->rgba[static_cast<std::size_t>((y * c.w + x) * 4)];
        EXPECT_EQ((Pixel{got[0], got[1], got[2], got[3]}), c.pixel(x, y)) << "pixel " << x << "," << y;
      }
  }
}

// The image data of a large picture, in one chunk of megabytes, is not cut off by the
// limit on the chunks we never use (text and such).
TEST(Picture, APngWhoseImageDataIsOneChunkOfMegabytesDecodes) {
  std::vector<std::uint8_t> noise(640 * 640 * 4);
  std::uint32_t state = 12345;
  for (std::uint8_t& b : noise) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(state >> 24);
  }
  const std::string png = testing::png_of(640, 640, noise);
  const std::size_t idat = png.find("IDAT") - 4;
  ASSERT_GT(static_cast<std::size_t>(static_cast<unsigned char>(png[idat + 1])) << 16, 1u << 20)
      << "one chunk over a megabyte";
  std::string why;
  std::shared_ptr<const Picture> p = decode(png, why);
  ASSERT_TRUE(p) << why;
  EXPECT_TRUE(p->rgba == noise);
}

// JPEG is lossy: each pixel comes out near what was encoded, and none is far off.
TEST(Picture, JpegsDecodeNearTheirPixels) {
  using Colour3 = std::array<double, 3>;
  struct Case {
    const char* name;
    std::string bytes;
    int w, h;
    std::function<Colour3(int, int)> pixel;
  };
  const std::vector<std::uint8_t> halves = testing::two_halves(24, 16);
  const Case cases[] = {
      {"colour, from its generator", seed_file("baseline_8x8.jpg"), 8, 8,
       [](int x, int y) {
         return Colour3{x * 32.0, y * 32.0, 128.0};
       }},
      {"grey", seed_file("grey_5x3.jpg"), 5, 3,
       [](int x, int) {
         return Colour3{x * 50.0, x * 50.0, x * 50.0};
       }},
      {"progressive", seed_file("progressive_8x8.jpg"), 8, 8,
       [](int x, int y) {
         return Colour3{x * 32.0, y * 32.0, 128.0};
       }},
      {"progressive, a scan per coefficient", seed_file("progressive_grey_64_scans.jpg"), 5, 3,
       [](int x, int) {
         return Colour3{x * 50.0, x * 50.0, x * 50.0};
       }},
      {"2x2 subsampled", seed_file("subsampled_17x9.jpg"), 17, 9,
       [](int x, int y) {
         return Colour3{(x * 15) % 256 * 1.0, (y * 28) % 256 * 1.0, ((x + y) * 9) % 256 * 1.0};
       }},
      {"two halves, from the test encoder", testing::jpeg_of(24, 16, halves), 24, 16,
       [&](int x, int y) {
         const std::uint8_t* px = &halves[static_cast<std::size_t>((y * 24 + x) * 4)];
         return Colour3{px[0] * 1.0, px[1] * 1.0, px[2] * 1.0};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    std::shared_ptr<const Picture> p = decode(c.bytes, why);
    ASSERT_TRUE(p) << why;
    ASSERT_EQ(p->width, c.w);
    ASSERT_EQ(p->height, c.h);
    double total = 0, worst = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const std::uint8_t* got = &p->rgba[static_cast<std::size_t>((y * c.w + x) * 4)];
        EXPECT_EQ(got[3], 255);
        const Colour3 want = c.pixel(x, y);
        for (std::size_t ch = 0; ch < 3; ++ch) {
          const double off = std::abs(got[ch] - want[ch]);
          total += off;
          worst = std::max(worst, off);
        }
      }
    EXPECT_LE(total / (c.w * c.h * 3), 6.0) << "mean error per channel";
    EXPECT_LE(worst, 64.0) << "ringing at an edge at most";
  }
}

// Damaged JPEGs of each kind are refused, saying where the decoder found the damage
// (never ending the game, as the library would by itself).
TEST(Picture, DamagedJpegsAreRefusedSayingWhereTheyBreak) {
  const std::string good = testing::jpeg_of(32, 32, testing::checker_and_green(32, 32));
  std::string why;
  ASSERT_TRUE(decode(good, why)) << why;
  const std::vector<std::size_t> tables = table_counts(good);
  ASSERT_EQ(tables.size(), 4u) << "luma and chroma, DC and AC";
  const std::size_t dht = good.find("\xFF\xC4"), dqt = good.find("\xFF\xDB"), sof = good.find("\xFF\xC0"),
                    scan = good.find("\xFF\xDA");
  const std::size_t last_selector = scan + 5 + 2 * (static_cast<unsigned char>(good[scan + 4]) - 1) + 1;
  const std::size_t cut = (segment_end(good, scan) + good.size()) / 2;  // halfway through the coded data
  ASSERT_GT(good.size() - segment_end(good, scan), 100u) << "enough coded data to cut";
  const Damage cases[] = {
      {"a Huffman table of 510 codes too many, the first",
       [&](std::string& j) { j[tables.front() + 14] = j[tables.front() + 15] = '\xFF'; }, dht, segment_end(good, dht),
       "Bogus Huffman table definition"},
      {"a Huffman table of 510 codes too many, the last",
       [&](std::string& j) { j[tables.back() + 14] = j[tables.back() + 15] = '\xFF'; }, dht, segment_end(good, dht),
       "Bogus Huffman table definition"},
      {"a scan using AC Huffman table 3, never defined", [&](std::string& j) { j[last_selector] = '\x13'; }, scan,
       segment_end(good, scan), "Huffman table 0x03 was not defined"},
      {"a scan using DC Huffman table 2, never defined", [&](std::string& j) { j[last_selector] = '\x21'; }, scan,
       segment_end(good, scan), "Huffman table 0x02 was not defined"},
      {"a frame of no width", [&](std::string& j) { j[sof + 7] = j[sof + 8] = '\0'; }, sof, segment_end(good, sof),
       "Empty JPEG image"},
      {"a frame using a quantisation table never defined", [&](std::string& j) { j[sof + 12] = '\x03'; }, sof,
       segment_end(good, scan), "Quantization table 0x03 was not defined"},
      {"a quantisation table of 16-bit values in an 8-bit segment", [&](std::string& j) { j[dqt + 4] = '\x10'; }, dqt,
       segment_end(good, dqt), "Bogus DQT"},
      {"coded data cut short", [&](std::string& j) { j.resize(cut); }, cut, cut, "Premature end of JPEG file"},
      {"coded data overwritten with a marker",
       [&](std::string& j) { j.replace(segment_end(good, scan) + 4, 2, "\xFF\xD9"); }, segment_end(good, scan),
       good.size(), "Corrupt JPEG data"},
  };
  expect_refused_where_damaged(good, cases, "JPEG");
}

// JPEGs the decoder could read but we do not show: colours other than grey and RGB, and
// progressive pictures of more scans than a picture has (each scan is a pass over it all).
TEST(Picture, JpegsInOtherColoursOrOfTooManyScansAreRefused) {
  struct Case {
    const char* file;
    const char* why;
  };
  const Case cases[] = {
      {"cmyk_8x8.jpg", "not a picture we show (a JPEG whose colours are neither grey nor RGB, such as CMYK)"},
      {"progressive_190_scans.jpg", "more than 100 progressive scans)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string why;
    EXPECT_EQ(decode(seed_file(c.file), why), nullptr);
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}

// A chunk's CRC over its type and data, most significant byte first.
std::string crc_of(const std::string& type_and_data) {
  const auto crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(type_and_data.data()), static_cast<uInt>(type_and_data.size())));
  return {static_cast<char>(crc >> 24), static_cast<char>(crc >> 16), static_cast<char>(crc >> 8),
          static_cast<char>(crc)};
}

// Replaces the data of the chunk whose length field is at `at` (fixing its length and CRC).
void rewrite_chunk(std::string& png, std::size_t at, const std::string& data) {
  const std::size_t old_length = static_cast<std::size_t>(
      static_cast<unsigned char>(png[at]) << 24 | static_cast<unsigned char>(png[at + 1]) << 16 |
      static_cast<unsigned char>(png[at + 2]) << 8 | static_cast<unsigned char>(png[at + 3]));
  const std::string type = png.substr(at + 4, 4);
  const auto n = static_cast<std::uint32_t>(data.size());
  const std::string length{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                           static_cast<char>(n)};
  png.replace(at, 12 + old_length, length + type + data + crc_of(type + data));
}

// Damaged PNGs of each kind are refused, saying where the decoder found the damage.
TEST(Picture, DamagedPngsAreRefusedSayingWhereTheyBreak) {
  const std::string good = testing::png_picture(40, 30, 10, 200, 30);
  std::string why;
  ASSERT_TRUE(decode(good, why)) << why;
  const std::size_t ihdr = 8, idat = good.find("IDAT") - 4, iend = good.find("IEND") - 4;
  const std::string data = good.substr(idat + 8, iend - idat - 12);
  const Damage cases[] = {
      {"the header's checksum wrong", [&](std::string& p) { p[ihdr + 8 + 13 + 1] ^= 0x5A; }, ihdr, idat,
       "invalid chunk checksum"},
      {"a header of bit depth 3",
       [&](std::string& p) {
         std::string h = p.substr(ihdr + 8, 13);
         h[8] = 3;
         rewrite_chunk(p, ihdr, h);
       },
       ihdr, idat, "invalid bit depth"},
      {"compressed data that does not inflate",
       [&](std::string& p) {
         std::string d = data;
         for (std::size_t i = 2; i < d.size(); i += 3) d[i] = static_cast<char>(d[i] ^ 0xA5);
         rewrite_chunk(p, idat, d);
       },
       idat, iend, "IDAT stream error"},
      {"cut in half", [&](std::string& p) { p.resize(p.size() / 2); }, good.size() / 2, good.size() / 2,
       "the file ends before the picture does"},
      {"no image data", [&](std::string& p) { p.erase(idat, iend - idat); }, idat, idat + 12, "invalid chunk position"},
  };
  expect_refused_where_damaged(good, cases, "PNG");
}

// Bytes that start as neither format are named by their first bytes, a JPEG behind fill
// bytes among them (the formats' own signatures come first).
TEST(Picture, BytesThatAreNeitherFormatAreRefusedByTheirFirstBytes) {
  struct Case {
    std::string bytes;
    const char* why;
  };
  const Case cases[] = {
      {"<html>", "not a PNG or JPEG picture (it starts with 3C 68 74 6D)"},
      {"\xFF\xFF" + testing::jpeg_picture(8, 8), "not a PNG or JPEG picture (it starts with FF FF FF D8)"},
      {std::string("\x89PNG\r\n", 6), "not a PNG or JPEG picture (it starts with 89 50 4E 47)"},
      {"\xFF", "not a PNG or JPEG picture (it starts with FF)"},
      {"", "empty picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::string why;
    EXPECT_EQ(decode(c.bytes, why), nullptr);
    EXPECT_EQ(why, c.why);
  }
}

TEST(Picture, EmptyImageDataChunksOfAPngAreSkipped) {
  const std::string png = testing::png_picture(8, 4, 10, 200, 30);
  std::string why;
  std::shared_ptr<const Picture> plain = decode(png, why);
  ASSERT_TRUE(plain) << why;
  const std::string empty_chunk("\0\0\0\0IDAT\x35\xAF\x06\x1E", 12);  // length 0, type, its CRC
  std::size_t first_data = png.find("IDAT") - 4;
  for (std::size_t at : {first_data, png.find("IEND") - 4}) {
    SCOPED_TRACE("an empty chunk at byte " + std::to_string(at));
    std::string with_empty = png;
    with_empty.insert(at, empty_chunk);
    std::shared_ptr<const Picture> p = decode(with_empty, why);
    ASSERT_TRUE(p) << why;
    EXPECT_EQ(p->width, 8);
    EXPECT_EQ(p->rgba, plain->rgba);
  }
}

// A chunk claiming more bytes than the file has is read only as far as the file goes.
TEST(Picture, APngChunkLongerThanTheFileIsRefusedWhereTheFileEnds) {
  std::string png = testing::png_picture(8, 4);
  const std::size_t at = png.find("IDAT") - 4;
  png.replace(at, 4, std::string("\x7F\xFF\xFF\xF0", 4));
  std::string why;
  EXPECT_EQ(decode(png, why), nullptr);
  EXPECT_EQ(why,
            "damaged picture (PNG at byte " + std::to_string(png.size()) + ": the file ends before the picture does)");
}

// A picture is refused by the size its header declares, before any of it is decoded:
// by decode_picture for every caller, and by each decoder for its own callers (textures).
TEST(Picture, APictureDeclaringAHugeSizeIsRefusedBeforeItIsDecoded) {
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t max_pixels;
    const char* why;
  };
  const Case cases[] = {
      {"a PNG of 2^31-1 x 2^31-1", testing::png_claiming(0x7FFFFFFF, 0x7FFFFFFF), 4096 * 4096,
       "picture of 2147483647x2147483647 pixels is larger than allowed"},
      {"a PNG of 60000 x 60000", testing::png_claiming(60000, 60000), 4096 * 4096,
       "picture of 60000x60000 pixels is larger than allowed"},
      {"a PNG one pixel over", testing::png_claiming(2049, 2048), 2048 * 2048,
       "picture of 2049x2048 pixels is larger than allowed"},
      {"a JPEG of 65535 x 65535", testing::jpeg_claiming(65535, 65535), 4096 * 4096,
       "picture of 65535x65535 pixels is larger than allowed"},
      {"a JPEG one pixel over", testing::jpeg_claiming(2048, 2049), 2048 * 2048,
       "picture of 2048x2049 pixels is larger than allowed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t decoded_before = pictures_decoded_on_this_thread();
    std::string why;
    EXPECT_EQ(decode(c.bytes, why, c.max_pixels), nullptr);
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(pictures_decoded_on_this_thread(), decoded_before) << "no decoder was asked";
    // The decoders read the size from the header themselves.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
    Picture out;
    why.clear();
    const bool decoded = c.bytes[0] == '\x89' ? decode_png(bytes, c.bytes.size(), out, why, c.max_pixels)
                                              : decode_jpeg(bytes, c.bytes.size(), out, why, c.max_pixels);
    EXPECT_FALSE(decoded);
    EXPECT_EQ(why, c.why);
    EXPECT_TRUE(out.rgba.empty());
  }
  // A texture's side is limited too.
  const std::string wide = testing::png_claiming(5000, 10);
  Picture out;
  std::string why;
  EXPECT_FALSE(
      decode_png(reinterpret_cast<const std::uint8_t*>(wide.data()), wide.size(), out, why, 4096 * 4096, 4096));
  EXPECT_EQ(why, "picture of 5000x10 pixels is larger than allowed (at most 4096 on a side)");
}

// The inputs the fuzzer found in the decoder used before: each is refused and says why.
TEST(Picture, TheFuzzFoundInputsAreRefused) {
  struct Case {
    const char* file;
    const char* why;
  };
  const Case cases[] = {
      {"crash_huffman_table_too_big.jpg", "Bogus Huffman table definition"},
      {"crash_huffman_table_after_fill_bytes.jpg", "not a PNG or JPEG picture (it starts with FF FF D8 FF)"},
      {"crash_undefined_huffman_table.jpg", "Corrupt JPEG data"},
      {"shift_past_marker.jpg", "Corrupt JPEG data"},
      {"crash_empty_first_image_data.png", "invalid chunk checksum"},
      {"oom_chunk_longer_than_file.png", "invalid chunk checksum"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string why;
    EXPECT_EQ(decode(seed_file(c.file), why), nullptr);
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}

std::shared_ptr<const Picture> picture_of(int w, int h, std::vector<std::uint8_t> rgba) {
  auto p = std::make_shared<Picture>();
  p->width = w;
  p->height = h;
  p->rgba = std::move(rgba);
  return p;
}

// Pictures are scaled down to fit a square bound, keeping their shape; those that fit stay as they are.
TEST(Picture, APictureLargerThanTheBoundIsScaledToFitKeepingItsShape) {
  struct Case {
    int w, h, side, want_w, want_h;
  };
  for (const Case& c :
       {Case{256, 256, 64, 64, 64}, Case{256, 128, 64, 64, 32}, Case{100, 300, 64, 21, 64}, Case{65, 64, 64, 64, 63},
        Case{500, 3, 64, 64, 1}, Case{64, 64, 64, 64, 64}, Case{30, 4, 64, 30, 4}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " within " + std::to_string(c.side));
    auto original = picture_of(c.w, c.h, testing::checker_and_green(c.w, c.h));
    std::shared_ptr<const Picture> kept = shrink_to_fit(original, c.side);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->width, c.want_w);
    EXPECT_EQ(kept->height, c.want_h);
    EXPECT_EQ(kept->rgba.size(), static_cast<std::size_t>(c.want_w) * static_cast<std::size_t>(c.want_h) * 4);
    EXPECT_EQ(kept == original, c.w <= c.side && c.h <= c.side) << "a picture that fits is not copied";
  }
}

// Every new pixel is the mean of what it covers: the halves keep their colours, and
// the fine checkerboard becomes its mean (a nearest-pixel pick would keep one of its colours).
TEST(Picture, AScaledDownPictureLooksTheSameAtAGlance) {
  struct Case {
    int w, h;
    double max_pixel_error;  // of a pixel of the checkerboard's half from purple; < 0: not checked
  };
  constexpr int kSide = 128;
  for (const Case& c : {Case{512, 256, 1.0}, Case{375, 250, 16.0}, Case{150, 75, -1}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const std::vector<std::uint8_t> px = testing::checker_and_green(c.w, c.h);
    std::shared_ptr<const Picture> kept = shrink_to_fit(picture_of(c.w, c.h, px), kSide);
    ASSERT_TRUE(kept);
    ASSERT_LT(kept->width, c.w);
    const int kw = kept->width;
    const std::pair<int, int> halves[][2] = {
        {{0, c.w}, {0, kw}}, {{0, c.w / 2}, {0, kw / 2}}, {{c.w / 2, c.w}, {kw / 2, kw}}};
    for (const auto& [was, now] : halves) {
      const auto before = testing::mean_colour(px, c.w, was.first, was.second);
      const auto after = testing::mean_colour(kept->rgba, kw, now.first, now.second);
      for (std::size_t ch = 0; ch < 4; ++ch)
        EXPECT_NEAR(after[ch], before[ch], 1.5)
            << "channel " << ch << " of columns " << now.first << ".." << now.second;
    }
    if (c.max_pixel_error < 0) continue;
    const double purple[3] = {127.5, 0, 127.5};
    auto at = [&](int x, int y, std::size_t ch) {
      return kept
          ->rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(kw) + static_cast<std::size_t>(x)) * 4 + ch];
    };
    double worst = 0;
    for (int y = 1; y + 1 < kept->height; ++y)
      for (int x = 1; x + 1 < kw / 2; ++x)
        for (std::size_t ch = 0; ch < 3; ++ch) worst = std::max(worst, std::abs(at(x, y, ch) - purple[ch]));
    EXPECT_LE(worst, c.max_pixel_error);
  }
}

// Colour is averaged by alpha: transparent pixels, whatever colour they carry, do not tint the opaque ones.
TEST(Picture, TransparentPixelsDoNotTintTheirNeighboursWhenScaledDown) {
  std::vector<std::uint8_t> px;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      px.insert(px.end(), x % 2 ? std::initializer_list<std::uint8_t>{255, 0, 0, 255}
                                : std::initializer_list<std::uint8_t>{255, 255, 255, 0});
  std::shared_ptr<const Picture> kept = shrink_to_fit(picture_of(64, 64, px), 16);
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->width, 16);
  for (std::size_t i = 0; i < kept->rgba.size(); i += 4) {
    SCOPED_TRACE("pixel " + std::to_string(i / 4));
    EXPECT_EQ(kept->rgba[i], 255);
    EXPECT_EQ(kept->rgba[i + 1], 0);
    EXPECT_EQ(kept->rgba[i + 2], 0);
    EXPECT_EQ(kept->rgba[i + 3], 128);  // half covered
  }
}

}  // namespace
}  // namespace furrow
