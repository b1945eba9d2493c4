/*
 * Tests the two steps of handing an address to the desktop: desktop_address turns a URL into the
 * web address to open, or an empty string when it refuses, and open_with_desktop starts an opener
 * program with the result. The fixture writes a small shell script into a per-process temporary
 * directory. The script records its argument count and first argument in a file beside itself,
 * which the tests read back or expect to be absent.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/core/DesktopOpener.h"
#include "platform/core/Log.h"

namespace furrow {
namespace {

namespace fs = std::filesystem;

TEST(DesktopOpener, OnlyWebAddressesReachTheDesktopStoresAsTheirWebPages) {
  struct Case {
    const char* url;
    const char* address;  // "" when refused
  };
  for (const Case& c : std::vector<Case>{
           {"https://x.test/a?b=1", "https://x.test/a?b=1"},
           {"HTTP://x.test/", "HTTP://x.test/"},
           {"market://details?id=com.maker.game2", "https://play.google.com/store/apps/details?id=com.maker.game2"},
           {"amzn://apps/android?p=com.maker.game2", "https://www.amazon.com/gp/mas/dl/android?p=com.maker.game2"},
           {"itms-apps://itunes.apple.com/app/id1", "https://itunes.apple.com/app/id1"},
           {"market://search?q=x", ""},
           {"file:///etc/passwd", ""},
           {"javascript:alert(1)", ""},
           {"https://x.test/ --new-window", ""},
           {"https://x.test/\n", ""},
       }) {
    EXPECT_EQ(desktop_address(c.url), c.address) << c.url;
  }
}

// A stand-in for xdg-open that writes down the arguments it was given.
class FakeOpener : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("furrow-opener-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    opener = (dir / "opener").string();
    // $0 is the script's own path, so the output lands in "opener.args". The printf adds no
    // newline, which lets a test compare the whole content.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$0.args\"\n";
    ::chmod(opener.c_str(), 0700);
  }
  void TearDown() override { fs::remove_all(dir); }
  // What the opener was started with ("count|first argument"), once it has run.
  std::string arguments() {
    // The opener is a separate process, so its file is polled for up to 5 s. If it never appears,
    // the result is an empty string.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!fs::exists(opener + ".args") && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The shell creates the file before printf fills it, so its existence alone doesn't mean that
    // the text is there.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::stringstream s;
    s << std::ifstream(opener + ".args").rdbuf();
    return s.str();
  }
  fs::path dir;
  std::string opener;
};

TEST_F(FakeOpener, TheAddressIsOneArgumentThatNoShellEverReads) {
  // A shell that evaluated the address would run touch and create this file. ${IFS} takes the
  // place of a blank, since an address with a literal space is refused.
  std::string canary = (dir / "canary").string();
  std::string url =
      "https://x.test/?q=$(touch${IFS}" + canary + ")`touch${IFS}" + canary + "`;touch${IFS}" + canary + "|'\"&x=*";
  ASSERT_TRUE(open_with_desktop(url, opener));
  EXPECT_EQ(arguments(), "1|" + url);
  EXPECT_FALSE(fs::exists(canary));
}

TEST_F(FakeOpener, ARefusedAddressOrAMissingOpenerStartsNothingAndSaysWhy) {
  LogCapture log;
  EXPECT_FALSE(open_with_desktop("file:///etc/passwd", opener));
  EXPECT_TRUE(log.contains_text("APP: not opening 'file:///etc/passwd'"));
  EXPECT_FALSE(open_with_desktop("https://x.test/", (dir / "no-such-opener").string()));
  EXPECT_TRUE(log.contains_text("could not start"));
  // An opener started by mistake would need a moment to write its file, so its absence is checked
  // after a pause.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(fs::exists(opener + ".args"));
}

}  // namespace
}  // namespace furrow
