// Whole files read in one go, and what can't be read said with the file's name.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Files.h"

namespace furrow::testing {
namespace {

namespace fs = std::filesystem;

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("furrow-files-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(Files, ReadsEveryByteAsTextOrBytes) {
  // The explicit length of 10 keeps the zero byte and what follows it; built from the bare
  // literal, the string would end after "barn".
  const std::string content("barn\0door\n", 10);
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // it is read.
  std::ofstream(dir / "gate.bin", std::ios::binary) << content;
  std::string text, why;
  ASSERT_TRUE(read_whole_file(dir / "gate.bin", text, why)) << why;
  EXPECT_EQ(text, content);
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(read_whole_file(dir / "gate.bin", bytes, why)) << why;
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content);
  // text still holds the earlier content here, so the checks below also show that reading an empty
  // file replaces it.
  std::ofstream(dir / "empty.bin", std::ios::binary);
  EXPECT_TRUE(read_whole_file(dir / "empty.bin", text, why));
  EXPECT_TRUE(text.empty());
}

TEST_F(Files, WhatCantBeReadIsNamedAndLeavesNothing) {
  fs::create_directories(dir / "shed");
  struct Case {
    fs::path file;
    std::string why;
  };
  for (const Case& c : {Case{dir / "missing.json", "can't open '" + (dir / "missing.json").string() + "': "},
                        Case{dir / "shed", "'" + (dir / "shed").string() + "' is not a file"}}) {
    SCOPED_TRACE(c.file.string());
    std::string text = "left over", why;
    EXPECT_FALSE(read_whole_file(c.file, text, why));
    EXPECT_TRUE(text.empty());
    // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
    // words after the expected text open.
    EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
  }
}

}  // namespace
}  // namespace furrow::testing
