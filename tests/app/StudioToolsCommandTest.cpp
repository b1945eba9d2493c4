// The studio's tools as the studio runs them: the furrow executable, its
// subcommands, its exit status and what it prints.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FurrowProcess.h"
#include "HttpTestServer.h"

namespace furrow::testing {
namespace {

// The process id in the name keeps test processes running at once apart. The stream is a
// temporary, so the text is flushed and the file closed before the path is returned and another
// process reads it. The caller removes the file.
std::string scratch_file(const std::string& name, const std::string& text) {
  std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / (std::to_string(::getpid()) + name);
  std::ofstream(file) << text;
  return file.string();
}

TEST(StudioToolsCommand, PromoCheckExitsZeroOneOrTwo) {
  const std::string clean = scratch_file("clean.xml",
                                         "<games><count id=\"1\"/><game id=\"1\"><promoText>Dairy Valley</promoText>"
                                         "<thumbURL>https://cdn.example.org/1.png</thumbURL><Link>market://"
                                         "details?id=com.maker.dairy</Link></game></games>");
  const std::string self = scratch_file(
      "self.xml",
      "<games><count id=\"1\"/><game id=\"1\"><promoText>Us</promoText><thumbURL>https://cdn.example.org/1.png"
      "</thumbURL><Link>market://details?id=com.maker.dairy</Link></game></games>");
  // Used only as a marker in the table: for such a row the loop asks for a status above 2, not for
  // this value.
  constexpr int kUsage = -2;  // the command line's own refusal: neither 0, 1 nor 2
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  // Status 0 means no problems, 1 that the catalogue has some, and 2 that it could not be read.
  // The first two rows promote the same id, com.maker.dairy; it becomes a problem only when
  // --app-id names that id as the game being checked.
  const Case cases[] = {
      {{"promo", "check", clean, "--offline"}, 0, "furrow promo check: 0 problems"},
      // The same file, checked as the game whose id it promotes.
      {{"promo", "check", self, "--offline", "--app-id", "com.maker.dairy"}, 1, "game element 1 is this game itself"},
      {{"promo", "check", "/nonexistent/catalogue.xml"}, 2, "/nonexistent/catalogue.xml"},
      {{"promo", "check", clean, "--turns", "0"}, kUsage, "--turns"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[2]);
    Finished r = run_furrow(c.args);
    if (c.status == kUsage) {
      EXPECT_GT(r.status, 2) << r.out;
    } else {
      EXPECT_EQ(r.status, c.status) << r.out;
    }
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
  std::filesystem::remove(clean);
  std::filesystem::remove(self);
}

TEST(StudioToolsCommand, AdsPlanPrintsOneRowPerCallAndRefusesABadFill) {
  HttpTestServer server;  // the promotion files are missing there: the promo has nothing
  Finished r = run_furrow({"--promo-host", server.origin(), "--ads-switch-host", server.origin(), "ads", "plan",
                           "--calls", "2", "--ad-fill", "applovin=none"});
  EXPECT_EQ(r.status, 0) << r.out;
  // The blank after each number ends it, so "1 " cannot match a row for call 10. With --calls 2
  // every place stops at call 2, which the missing third pause row confirms. The admob fill was
  // not given and stays ready.
  for (const char* row : {"  pause        1 ", "  pause        2 ", "  navigation   2 ", "  mission end  2 ",
                          "ad fill: admob=ready, applovin=none"})
    EXPECT_NE(r.out.find(row), std::string::npos) << row << "\n" << r.out;
  EXPECT_EQ(r.out.find("  pause        3 "), std::string::npos) << r.out;

  Finished bad = run_furrow({"ads", "plan", "--ad-fill", "admob=sometimes"});
  // Here a bad option value gives exactly 2, whereas promo check answers a bad --turns with a
  // status above 2.
  EXPECT_EQ(bad.status, 2) << bad.out;
  EXPECT_NE(bad.out.find("--ad-fill"), std::string::npos) << bad.out;
}

}  // namespace
}  // namespace furrow::testing
