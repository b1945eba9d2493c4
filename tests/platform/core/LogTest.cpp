#include <gtest/gtest.h>

#include "platform/core/Log.h"

namespace furrow {
namespace {

// Text from a downloaded file ends up in log lines; it must not be able to
// start lines of its own, move the terminal, or fill the log.
TEST(Log, EveryEntryStaysOneBoundedLine) {
  LogCapture log;
  set_log_echo(false);
  log_line("plain\ttext stays as it is");
  log_line("thumb: http://a.test/x\nPROMO: forged line\r\x1b[2J\x7f");
  log_error("PROMO", std::string(5000, 'x'));
  set_log_echo(true);
  ASSERT_EQ(log.lines().size(), 3u);
  EXPECT_EQ(log.lines()[0], "plain\ttext stays as it is");
  EXPECT_EQ(log.lines()[1], "thumb: http://a.test/x\\x0aPROMO: forged line\\x0d\\x1b[2J\\x7f");
  // 5007 bytes: the first 4096 are kept and the rest is counted.
  EXPECT_TRUE(log.lines()[2] == "PROMO: " + std::string(4089, 'x') + "... (911 more bytes)");
}

}  // namespace
}  // namespace furrow
