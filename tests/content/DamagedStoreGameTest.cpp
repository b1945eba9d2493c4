// The whole game, headless, from a launch through the privacy gate into the main
// menu on a data folder whose store is damaged, read-only or on a full disk: the
// game goes on, says what happened, keeps what it could, reports every value it
// could not save, and the next launch on a good disk sees what was saved.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "ChildProcess.h"
#include "MenusGame.h"
#include "progress/SavedKeys.h"

namespace furrow::testing {
namespace {

namespace fs = std::filesystem;

// What the menu shows after the gate: the progress that could be kept, and the rest seeded.
#define FURROW_IN_THE_MENU       \
  "wait 0.5\n"                   \
  "expect scene MainMenu\n"      \
  "expect pref PlayerCoin 250\n" \
  "expect pref V6L 1\n"          \
  "expect pref lock 3\n"         \
  "expect pref V1L 0\n"

// Through the gate (shown: the store lost PolicyAgreed) into the menu.
constexpr const char* kThroughTheGate =
    "frames 2\n"
    "expect scene PrivacyPolicy\n"
    "click Canvas/PrivacyPolicy/Dialog/Continue\n"
    "expect pref PolicyAgreed 1\n" FURROW_IN_THE_MENU;

// Past the gate (accepted before) into the menu, whose seeding can't be saved but holds for the run.
constexpr const char* kPastTheGate = "frames 2\n" FURROW_IN_THE_MENU;

enum class Run { Here, AsNobody, OnAFullDisk };

struct Case {
  const char* what;
  Run run;
  bool accepted;  // PolicyAgreed in the store before it is spoilt
  std::function<void(const fs::path& file)> spoil;
  const char* script;
  std::vector<std::string> logged;  // fragments of lines the run must log ({file} is the store's path)
  int coins;                        // PlayerCoin at the next launch; 0: the run saved nothing
};

// A copy of the shipped content that any user can read: the checkout may lie in a private
// folder (a root user's home is 0700) that the child, once it is `nobody`, cannot enter.
fs::path readable_content_copy() {
  const fs::path copy = fs::path(::testing::TempDir()) / ("furrow-content-" + std::to_string(::getpid()));
  fs::remove_all(copy);
  fs::copy(FURROW_CONTENT_SOURCE_DIR, copy, fs::copy_options::recursive);
  for (const auto& entry : fs::recursive_directory_iterator(copy))
    fs::permissions(entry.path(), entry.is_directory()
                                      ? fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                            fs::perms::others_read | fs::perms::others_exec
                                      : fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                            fs::perms::others_read);
  fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  return copy;
}

std::string with_file(std::string text, const fs::path& file) {
  for (std::size_t p; (p = text.find("{file}")) != std::string::npos;) text.replace(p, 6, file.string());
  return text;
}

TEST(DamagedStore, TheGameGoesOnKeepsWhatItCanAndReportsWhatItCannotSave) {
  const Case cases[] = {
      // SQLite's pages of 4096 bytes: page 2 holds the rows, page 3 the key index.
      {"truncated inside the key index",
       Run::Here,
       false,
       [](const fs::path& f) { fs::resize_file(f, 2 * 4096 + 2048); },
       kThroughTheGate,
       {"PREFS: store '{file}' can't be used", "starting with the 3 values still readable in it"},
       250},
      {"garbage after the header",
       Run::Here,
       false,
       [](const fs::path& f) {
         std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
         io.seekp(4096);
         io << std::string(2 * 4096, '\x33');
       },
       R"(frames 2
click Canvas/PrivacyPolicy/Dialog/Continue
wait 0.5
expect scene MainMenu
expect pref PlayerCoin 100
)",
       {"PREFS: store '{file}' can't be used", "starting with an empty store"},
       100},
      {"read-only",
       Run::AsNobody,
       true,
       nullptr,
       kPastTheGate,
       {"PREFS: store '{file}' is read-only", "could not save 'V1M' = 1 to '{file}'",
        "could not save 'Sound' = 0 to '{file}'", "values never saved to '{file}'"},
       0},
      {"on a full disk",
       Run::OnAFullDisk,
       true,
       nullptr,
       kPastTheGate,
       {"could not save 'V1M' = 1 to '{file}'", "could not save 'Sound' = 0 to '{file}'",
        "values never saved to '{file}'"},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path dir = fs::path(::testing::TempDir()) / ("furrow-damaged-store-" + std::to_string(::getpid()));
    fs::path file = dir / kPrefsFileName;
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::map<std::string, int> before = {
        {progress::kPlayerCoin, 250}, {"V6L", 1}, {progress::kLock, 3}, {progress::kPolicyAgreed, 1}};
    {
      auto s = SqlitePrefStore::open(file);
      for (const auto& [key, value] : before)
        if (c.accepted || key != progress::kPolicyAgreed) s->set_int(key, value);
    }
    if (c.spoil) c.spoil(file);
    if (c.run == Run::AsNobody) {
      fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
      fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    }
    const fs::path content = c.run == Run::AsNobody ? readable_content_copy() : fs::path(FURROW_CONTENT_SOURCE_DIR);
    auto play = [&] {
      if (c.run == Run::AsNobody && ::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
        return std::string("no-uid");
      if (c.run == Run::OnAFullDisk) {
        // No file may grow past 100 bytes: not even the journal of the first write gets written.
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{100, 100};
        if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return std::string("no-limit");
      }
      LogCapture log;
      std::string report;
      {
        MenusGame game(dir, content);
        if (!game.host->load_index(0)) return std::string("no first scene");
        ScriptRunner runner(*game.host);
        ScriptResult r = MenusGame::play(c.script, runner);
        report = r.ok ? "played\n" : "line " + std::to_string(r.line) + ": " + r.expectation + " / " + r.seen + "\n";
      }
      for (const std::string& line : log.lines()) report += line + "\n";
      return report;
    };
    std::string report = c.run == Run::Here ? play() : in_child(play);
    if (report == "no-uid") GTEST_SKIP() << "the child could not drop root, so the file would not be read-only";
    EXPECT_EQ(report.substr(0, 7), "played\n") << report;
    for (const std::string& fragment : c.logged)
      EXPECT_NE(report.find(with_file(fragment, file)), std::string::npos) << fragment << "\n" << report;

    // The next launch, on a good disk.
    fs::permissions(dir, fs::perms::owner_all);
    LogCapture log;
    auto s = SqlitePrefStore::open(file);
    EXPECT_FALSE(s->moved_aside());
    if (c.coins) {
      EXPECT_EQ(s->size(), progress::seeding_list().size() + 1) << "the seeded keys and PolicyAgreed";
      EXPECT_EQ(s->get_int(progress::kPolicyAgreed), 1);
      EXPECT_EQ(s->get_int(progress::kPlayerCoin), c.coins);
    } else {
      EXPECT_EQ(s->size(), before.size()) << "nothing was saved, nothing was lost";
      for (const auto& [key, value] : before) EXPECT_EQ(s->get_int(key), value) << key;
    }
    s.reset();
    fs::remove_all(dir);
    if (c.run == Run::AsNobody) fs::remove_all(content);
  }
}

}  // namespace
}  // namespace furrow::testing
