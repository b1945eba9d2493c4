#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"

namespace furrow {
namespace {

namespace fs = std::filesystem;

struct StoreDir : ::testing::Test {
  fs::path dir = fs::temp_directory_path() /
                 ("furrow-prefs-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::path file = dir / "prefs.sqlite";
  void SetUp() override {
    set_log_echo(false);
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, ec);
    fs::remove_all(dir, ec);
  }
};

TEST_F(StoreDir, ValuesLastAcrossReopening) {
  {
    auto s = SqlitePrefStore::open(file);
    EXPECT_TRUE(s->persistent());
    EXPECT_FALSE(s->has_key("lock"));
    EXPECT_EQ(s->get_int("lock"), 0) << "a missing key reads as 0";
    EXPECT_TRUE(s->set_int("lock", 7));
    EXPECT_TRUE(s->set_int("PlayerCoin", -2147483647 - 1));
    EXPECT_TRUE(s->set_int("lock", 8));
  }
  auto s = SqlitePrefStore::open(file);
  EXPECT_EQ(s->get_int("lock"), 8);
  EXPECT_EQ(s->get_int("PlayerCoin"), -2147483647 - 1);
  EXPECT_FALSE(s->has_key("Lock")) << "keys are case-sensitive";
}

TEST_F(StoreDir, KeysThatLookLikeSqlAreJustKeys) {
  const std::string key = "x'); DROP TABLE prefs; --";
  {
    auto s = SqlitePrefStore::open(file);
    s->set_int(key, 3);
    s->set_int("SM", 2);
  }
  auto s = SqlitePrefStore::open(file);
  EXPECT_EQ(s->get_int(key), 3);
  EXPECT_EQ(s->get_int("SM"), 2);
}

// Whatever was in the file, the game starts, says what happened, and keeps the old file.
TEST_F(StoreDir, AnUnusableFileIsMovedAsideAndPlayStartsEmpty) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> spoil;
  };
  const Case cases[] = {
      {"garbage", [](const fs::path& f) { std::ofstream(f) << std::string(5000, 'x'); }},
      {"truncated",
       [](const fs::path& f) {
         {
           auto s = SqlitePrefStore::open(f);
           for (int i = 0; i < 200; ++i) s->set_int("key" + std::to_string(i), i);
         }
         fs::resize_file(f, 1500);
       }},
      {"directory", [](const fs::path& f) { fs::create_directories(f / "inside"); }},
      // Rows that read fine while the key index disagrees with them: saves would fail
      // ("malformed") or be lost on the next start, so the file is not used.
      {"key index out of step with the rows",
       [](const fs::path& f) {
         {
           auto s = SqlitePrefStore::open(f);
           s->set_int("sound", 1);
           s->set_int("lock", 4);
         }
         std::string bytes;
         {
           std::ifstream in(f, std::ios::binary);
           bytes.assign(std::istreambuf_iterator<char>(in), {});
         }
         std::size_t in_index = bytes.rfind("sound");  // the table's copy comes first, the index's last
         ASSERT_NE(in_index, bytes.find("sound"));
         bytes[in_index + 4] = 'x';
         std::ofstream(f, std::ios::binary) << bytes;
       }},
      // SQLite reads such a file but takes no save: the whole run would go unsaved.
      {"header asking for a newer writer",
       [](const fs::path& f) {
         SqlitePrefStore::open(f)->set_int("lock", 4);
         std::fstream io(f, std::ios::binary | std::ios::in | std::ios::out);
         io.seekp(18);  // the file format's write version
         io.put('\x03');
       }},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    c.spoil(file);
    LogCapture log;
    auto s = SqlitePrefStore::open(file);
    EXPECT_TRUE(log.contains_text("PREFS: store '" + file.string() + "' can't be used")) << c.what;
    ASSERT_TRUE(s->moved_aside()) << c.what;
    EXPECT_TRUE(fs::exists(*s->moved_aside())) << c.what << ": the old file is kept, never deleted";
    EXPECT_TRUE(s->persistent()) << c.what;
    EXPECT_EQ(s->size(), 0u) << c.what;
    EXPECT_TRUE(s->set_int("lock", 3)) << c.what;
    EXPECT_EQ(SqlitePrefStore::open(file)->get_int("lock"), 3) << c.what;
  }
}

TEST_F(StoreDir, AStoreThatCannotBeWrittenKeepsValuesForTheRunAndSaysSo) {
  {
    auto s = SqlitePrefStore::open(file);
    s->set_int("lock", 4);
  }
  if (::geteuid() == 0) GTEST_SKIP() << "root writes through read-only permissions";
  fs::permissions(file, fs::perms::owner_read);
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  LogCapture log;
  auto s = SqlitePrefStore::open(file);
  EXPECT_EQ(s->get_int("lock"), 4);
  EXPECT_FALSE(s->set_int("lock", 5));
  EXPECT_EQ(s->get_int("lock"), 5) << "the value holds for this run";
  EXPECT_TRUE(log.contains_text("could not save 'lock' = 5"));
}

// A child process writes an increasing counter and is killed at a random moment,
// many times over: the store always opens and holds a value the child committed.
TEST_F(StoreDir, SurvivesBeingKilledAtAnyMoment) {
  std::mt19937 rng(12345);
  int last_seen = 0;
  for (int round = 0; round < 40; ++round) {
    int pipefd[2];
    ASSERT_EQ(::pipe(pipefd), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(pipefd[0]);
      auto s = SqlitePrefStore::open(file);
      int v = s->get_int("counter");
      for (;;) {
        ++v;
        if (!s->set_int("counter", v)) ::_exit(3);
        s->set_int("mirror", v);
        // Tell the parent what is committed before the next write starts.
        if (::write(pipefd[1], &v, sizeof v) != sizeof v) ::_exit(4);
      }
    }
    ::close(pipefd[1]);
    // Let the child commit at least once (a loaded machine syncs slowly), then kill it at a random moment.
    int committed = last_seen, v = 0;
    pollfd pfd{pipefd[0], POLLIN, 0};
    ASSERT_EQ(::poll(&pfd, 1, 20000), 1) << "round " << round << ": the child wrote nothing in 20 s";
    ASSERT_EQ(::read(pipefd[0], &v, sizeof v), static_cast<ssize_t>(sizeof v));
    committed = v;
    std::uniform_int_distribution<int> wait_us(0, 20000);
    ::usleep(static_cast<useconds_t>(wait_us(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    while (::read(pipefd[0], &v, sizeof v) == sizeof v) committed = v;
    ::close(pipefd[0]);
    LogCapture log;
    auto s = SqlitePrefStore::open(file);
    EXPECT_FALSE(s->moved_aside()) << "round " << round << ": the store was damaged";
    int now = s->get_int("counter");
    EXPECT_GE(now, committed) << "round " << round << ": a committed value was lost";
    EXPECT_LE(now, committed + 1) << "round " << round << ": a value the child never wrote";
    EXPECT_GE(now, last_seen);
    last_seen = now;
  }
  EXPECT_GE(last_seen, 40) << "every child committed at least once";
}

TEST(DataDir, FollowsTheEnvironment) {
  ::setenv("FURROW_DATA_DIR", "/tmp/furrow-x", 1);
  EXPECT_EQ(default_data_dir(), fs::path("/tmp/furrow-x"));
  ::unsetenv("FURROW_DATA_DIR");
  ::setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
  EXPECT_EQ(default_data_dir(), fs::path("/tmp/xdg/furrow"));
  ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace furrow
