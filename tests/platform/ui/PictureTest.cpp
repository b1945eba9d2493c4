// Decoding downloaded pictures: what the decoder itself would mishandle is refused first;
// pictures larger than they are shown are scaled down by area averaging.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "TestPictures.h"
#include "platform/ui/Picture.h"

namespace furrow {
namespace {

std::shared_ptr<const Picture> decode(const std::string& bytes, std::string& why) {
  return decode_picture(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), why);
}

// Where each Huffman table of the first table segment keeps its 16 code counts.
std::vector<std::size_t> table_counts(const std::string& jpeg) {
  std::size_t m = jpeg.find("\xFF\xC4");
  EXPECT_NE(m, std::string::npos) << "a JPEG with a Huffman table segment";
  std::size_t end = m + 2 + (static_cast<unsigned char>(jpeg[m + 2]) << 8 | static_cast<unsigned char>(jpeg[m + 3]));
  std::vector<std::size_t> out;
  for (std::size_t p = m + 4; p < end;) {
    out.push_back(p + 1);
    std::size_t codes = 0;
    for (std::size_t i = 0; i < 16; ++i) codes += static_cast<unsigned char>(jpeg[p + 1 + i]);
    p += 17 + codes;
  }
  return out;
}

TEST(Picture, AJpegHuffmanTableWithMoreThan256CodesIsRefusedAndSaysWhere) {
  const std::string good = testing::jpeg_picture(16, 16);
  std::vector<std::size_t> tables = table_counts(good);
  ASSERT_EQ(tables.size(), 4u) << "luma and chroma, DC and AC";
  std::string why;
  ASSERT_TRUE(decode(good, why)) << why;

  // The decoder skips 0xFF bytes before the start of a JPEG, so such a file is one too.
  for (const std::string& fill : {std::string(), std::string("\xFF\xFF")}) {
    for (std::size_t t : {tables.front(), tables.back()}) {
      SCOPED_TRACE("table counts at byte " + std::to_string(t) + ", " + std::to_string(fill.size()) + " fill bytes");
      std::string bad = fill + good;
      bad[fill.size() + t + 14] = bad[fill.size() + t + 15] = '\xFF';  // 510 more codes of lengths 15 and 16
      why.clear();
      EXPECT_EQ(decode(bad, why), nullptr);
      EXPECT_NE(why.find("damaged picture (a JPEG Huffman table at byte " + std::to_string(fill.size() + t - 1)),
                std::string::npos)
          << why;
      EXPECT_NE(why.find("at most 256"), std::string::npos) << why;
    }
  }
}

// The decoder would decode such a scan with whatever its memory held for the table.
TEST(Picture, AJpegScanUsingAHuffmanTableTheFileNeverDefinedIsRefused) {
  const std::string good = testing::jpeg_picture(16, 16);
  const std::size_t scan = good.find("\xFF\xDA");
  ASSERT_NE(scan, std::string::npos);
  const std::size_t last_selector = scan + 5 + 2 * (static_cast<unsigned char>(good[scan + 4]) - 1) + 1;
  struct Case {
    char selector;  // DC table << 4 | AC table
    const char* why;
  };
  for (const Case& c : {Case{'\x13', "uses AC Huffman table 3"}, Case{'\x21', "uses DC Huffman table 2"}}) {
    SCOPED_TRACE(c.why);
    std::string bad = good;
    bad[last_selector] = c.selector;
    std::string why;
    EXPECT_EQ(decode(bad, why), nullptr);
    EXPECT_NE(why.find("damaged picture (the JPEG scan at byte " + std::to_string(scan) + " " + c.why +
                       ", which the file has not defined before it)"),
              std::string::npos)
        << why;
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

// The decoder would grow its buffer to whatever a chunk claims before finding the file too short.
TEST(Picture, APngChunkLongerThanTheFileIsRefusedBeforeDecoding) {
  std::string png = testing::png_picture(8, 4);
  const std::size_t at = png.find("IDAT") - 4;
  png.replace(at, 4, std::string("\x7F\xFF\xFF\xF0", 4));
  std::string why;
  EXPECT_EQ(decode(png, why), nullptr);
  EXPECT_NE(why.find("damaged picture (PNG chunk 'IDAT' at byte " + std::to_string(at) + " claims 2147483632 bytes"),
            std::string::npos)
      << why;
}

// The inputs the fuzzer found: oversized tables in files that are otherwise small JPEGs.
TEST(Picture, TheFuzzFoundOversizedTablesAreRefused) {
  for (const char* name : {"crash_huffman_table_too_big.jpg", "crash_huffman_table_after_fill_bytes.jpg"}) {
    SCOPED_TRACE(name);
    std::ifstream in(std::string(FURROW_TEST_SOURCE_DIR "/../fuzz/corpus/picture/") + name, std::ios::binary);
    ASSERT_TRUE(in);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::string why;
    EXPECT_EQ(decode(bytes, why), nullptr);
    EXPECT_NE(why.find("Huffman table"), std::string::npos) << why;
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
