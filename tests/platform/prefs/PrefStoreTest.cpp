#include <gtest/gtest.h>

#include <sqlite3.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "ChildProcess.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"

namespace furrow {
namespace {

namespace fs = std::filesystem;
using testing::in_child;
using testing::kNobody;

struct StoreDir : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("furrow-prefs-" + std::to_string(::getpid()) + "-" +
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

// A store of many values spread over several pages; returns what it holds. The
// store makes the file, the rows go in with one transaction (a synced write each
// would take seconds).
std::map<std::string, int> fill_store(const fs::path& file, int count) {
  std::map<std::string, int> written;
  SqlitePrefStore::open(file);
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  std::string sql = "BEGIN;";
  for (int i = 0; i < count; ++i) {
    std::string key = "progress-key-" + std::to_string(i) + std::string(24, 'k');
    written[key] = i * 7 + 1;
    sql += "INSERT INTO prefs VALUES ('" + key + "', " + std::to_string(i * 7 + 1) + ");";
  }
  EXPECT_EQ(sqlite3_exec(db, (sql + "COMMIT;").c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  return written;
}

std::size_t page_size_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char header[18] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  std::size_t size = (header[16] << 8) | header[17];
  return size == 1 ? 65536 : size;
}

// Whatever was in the file, the game starts, says what happened, keeps the old file,
// and starts on a fresh store that holds every value still readable in the old one.
TEST_F(StoreDir, AnUnusableFileIsMovedAsideKeepingWhatCanBeRead) {
  enum class Keeps { Nothing, Some, All };
  struct Case {
    const char* what;
    int values;  // written before the file is spoilt
    std::function<void(const fs::path&, std::size_t page)> spoil;
    Keeps keeps;
  };
  auto truncate_at = [](std::function<std::uintmax_t(std::uintmax_t size, std::size_t page)> where) {
    return [where](const fs::path& f, std::size_t page) { fs::resize_file(f, where(fs::file_size(f), page)); };
  };
  const Case cases[] = {
      {"garbage", 0, [](const fs::path& f, std::size_t) { std::ofstream(f) << std::string(5000, 'x'); },
       Keeps::Nothing},
      {"directory", 0, [](const fs::path& f, std::size_t) { fs::create_directories(f / "inside"); }, Keeps::Nothing},
      {"truncated inside the header", 200, truncate_at([](auto, auto) { return 60; }), Keeps::Nothing},
      {"truncated at the end of the header", 200, truncate_at([](auto, auto) { return 100; }), Keeps::Nothing},
      {"truncated inside the first page", 200, truncate_at([](auto, auto) { return 1500; }), Keeps::Nothing},
      {"truncated inside the last page", 200, truncate_at([](auto size, auto page) { return size - page / 2; }),
       Keeps::Some},
      {"truncated in the middle", 200, truncate_at([](auto size, auto page) { return size / 2 / page * page + 700; }),
       Keeps::Some},
      // A small store: page 2 holds the rows, page 3 the key index.
      {"truncated inside the key index", 5, truncate_at([](auto, auto page) { return 2 * page + page / 2; }),
       Keeps::All},
      {"a page overwritten with garbage", 200,
       [](const fs::path& f, std::size_t page) {
         std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
         io.seekp(static_cast<std::streamoff>(fs::file_size(f) / page / 2 * page));
         io << std::string(page, '\x5a');
       },
       Keeps::Some},
      // Rows that read fine while the key index disagrees with them: saves would fail
      // ("malformed") or be lost on the next start, so the file is not used as it is.
      {"key index out of step with the rows", 5,
       [](const fs::path& f, std::size_t) {
         std::string bytes;
         {
           std::ifstream in(f, std::ios::binary);
           bytes.assign(std::istreambuf_iterator<char>(in), {});
         }
         std::size_t in_index = bytes.rfind("progress-key-0");  // the table's copy comes first, the index's last
         ASSERT_NE(in_index, bytes.find("progress-key-0"));
         bytes[in_index + 13] = 'x';
         std::ofstream(f, std::ios::binary) << bytes;
       },
       Keeps::All},
      // SQLite reads such a file but takes no save: the whole run would go unsaved.
      {"header asking for a newer writer", 5,
       [](const fs::path& f, std::size_t) {
         std::fstream io(f, std::ios::binary | std::ios::in | std::ios::out);
         io.seekp(18);  // the file format's write version
         io.put('\x03');
       },
       Keeps::All},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::map<std::string, int> written = c.values ? fill_store(file, c.values) : std::map<std::string, int>{};
    c.spoil(file, c.values ? page_size_of(file) : 4096);
    bool was_file = fs::is_regular_file(file);
    std::uintmax_t spoilt_size = was_file ? fs::file_size(file) : 0;
    std::map<std::string, int> kept;
    {
      LogCapture log;
      auto s = SqlitePrefStore::open(file);
      EXPECT_TRUE(log.contains_text("PREFS: store '" + file.string() + "' can't be used"));
      ASSERT_TRUE(s->moved_aside());
      EXPECT_TRUE(fs::exists(*s->moved_aside())) << "the old file is kept, never deleted";
      if (was_file) {
        EXPECT_EQ(fs::file_size(*s->moved_aside()), spoilt_size) << "the old file is kept as it was";
      }
      EXPECT_TRUE(s->persistent());
      for (const auto& [key, value] : written) {
        if (!s->has_key(key)) continue;
        EXPECT_EQ(s->get_int(key), value) << key << ": a value read back from the damaged file is wrong";
        kept[key] = value;
      }
      EXPECT_EQ(s->size(), kept.size()) << "values nobody wrote";
      switch (c.keeps) {
        case Keeps::Nothing: EXPECT_TRUE(kept.empty()); break;
        case Keeps::Some: EXPECT_GT(kept.size(), 0u) << "readable values were dropped"; break;
        case Keeps::All: EXPECT_EQ(kept.size(), written.size()); break;
      }
      if (!kept.empty()) {
        EXPECT_TRUE(log.contains_text("starting with the " + std::to_string(kept.size()) + " values still readable"));
      }
      EXPECT_TRUE(s->set_int("lock", 3));
    }
    // The next run, on a good disk, sees what was kept and what was written since.
    LogCapture log;
    auto again = SqlitePrefStore::open(file);
    EXPECT_FALSE(again->moved_aside()) << "the fresh store is whole";
    EXPECT_EQ(again->get_int("lock"), 3);
    EXPECT_EQ(again->size(), kept.size() + 1);
    for (const auto& [key, value] : kept) EXPECT_EQ(again->get_int(key), value) << key;
    EXPECT_TRUE(log.lines().empty());
  }
}

// Two unusable files met within the same second are both kept.
TEST_F(StoreDir, AnUnusableFileNeverReplacesOneMovedAsideBefore) {
  std::set<fs::path> aside;
  for (const char* garbage : {"first", "second", "third"}) {
    std::ofstream(file, std::ios::trunc) << std::string(5000, garbage[0]);
    auto s = SqlitePrefStore::open(file);
    ASSERT_TRUE(s->moved_aside());
    aside.insert(*s->moved_aside());
    s.reset();
    fs::remove(file);
  }
  ASSERT_EQ(aside.size(), 3u);
  std::set<char> kept;
  for (const fs::path& p : aside) {
    std::ifstream in(p);
    kept.insert(static_cast<char>(in.get()));
  }
  EXPECT_EQ(kept, (std::set<char>{'f', 's', 't'}));
}

// A store cut to nothing is an empty store (SQLite can't tell it from a new one), and the log says so.
TEST_F(StoreDir, AStoreCutToNothingIsAnEmptyStoreAndSaysSo) {
  fill_store(file, 20);
  fs::resize_file(file, 0);
  {
    LogCapture log;
    auto s = SqlitePrefStore::open(file);
    EXPECT_TRUE(
        log.contains("PREFS: warning: store '" + file.string() + "' is an empty file: starting with an empty store"));
    EXPECT_EQ(s->size(), 0u);
    EXPECT_TRUE(s->set_int("lock", 2));
  }
  LogCapture log;
  EXPECT_EQ(SqlitePrefStore::open(file)->get_int("lock"), 2);
  EXPECT_TRUE(log.lines().empty());
}

std::string log_text(const LogCapture& log) {
  std::string text;
  for (const std::string& line : log.lines()) text += line + "\n";
  return text;
}

// The file and its folder can't be written: as root (who writes through permissions)
// the child becomes `nobody` before it opens the store, as anyone else it meets them.
// A whole file is read and each write fails; a damaged one can't be moved aside either,
// so play goes on in memory with the values still readable in it.
TEST_F(StoreDir, AStoreThatCannotBeWrittenKeepsValuesForTheRunAndSaysSo) {
  struct Case {
    const char* what;
    bool damaged;
    std::vector<std::string> logged;  // {file} is the store's path
  };
  const Case cases[] = {
      {"whole",
       false,
       {"PREFS: store '{file}' is read-only", "could not save 'lock' = 5 to '{file}' (",
        "values never saved to '{file}': 'lock' = 5"}},
      {"damaged",
       true,
       {"PREFS: store '{file}' can't be used (", "and can't be moved aside", "playing with a store kept in memory",
        "could not save 'lock' = 5 to '{file}': the store is kept in memory only"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::permissions(dir, fs::perms::owner_all);
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
      auto s = SqlitePrefStore::open(file);
      s->set_int("lock", 4);
      s->set_int("PlayerCoin", 250);
    }
    if (c.damaged) fs::resize_file(file, 2 * page_size_of(file) + 100);  // inside the key index
    bool as_root = ::geteuid() == 0;
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    std::string report = in_child([&] {
      if (as_root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) return std::string("no-uid");
      LogCapture log;
      std::string r;
      {
        auto s = SqlitePrefStore::open(file);
        r += "lock=" + std::to_string(s->get_int("lock")) + " coins=" + std::to_string(s->get_int("PlayerCoin"));
        bool saved = s->set_int("lock", 5);
        r += " set=" + std::to_string(saved) + " now=" + std::to_string(s->get_int("lock")) + "\n";
      }
      return r + log_text(log);
    });
    if (report == "no-uid") GTEST_SKIP() << "this machine has no way to drop root for the child (setuid failed)";
    EXPECT_NE(report.find("lock=4 coins=250 set=0 now=5\n"), std::string::npos)
        << "the saved values are read, the write fails and holds for the run:\n"
        << report;
    for (std::string fragment : c.logged) {
      for (std::size_t p; (p = fragment.find("{file}")) != std::string::npos;) fragment.replace(p, 6, file.string());
      EXPECT_NE(report.find(fragment), std::string::npos) << fragment << "\n" << report;
    }
    // The next run may write: a damaged file is moved aside now, keeping its values.
    fs::permissions(dir, fs::perms::owner_all);
    auto s = SqlitePrefStore::open(file);
    EXPECT_EQ(s->moved_aside().has_value(), c.damaged);
    EXPECT_EQ(s->get_int("lock"), 4);
    EXPECT_EQ(s->get_int("PlayerCoin"), 250);
  }
}

// A full disk, for real: the child may not grow any file past a few pages, so the
// kernel refuses its writes (EFBIG). Every write reports whether it was saved,
// every failure is logged with its key and file, and the next run on a good disk
// sees every value that was saved.
TEST_F(StoreDir, AFullDiskReportsEveryValueItCouldNotSave) {
  {
    auto s = SqlitePrefStore::open(file);
    s->set_int("lock", 4);
    s->set_int("PlayerCoin", 250);
  }
  const rlim_t limit = fs::file_size(file) + 2 * page_size_of(file);
  // Long keys fill the pages in a few writes: every write is synced, and syncs are slow on a busy disk.
  const int count = 12;
  auto key = [](int i) { return "V" + std::to_string(i) + "L-" + std::string(1000, 'x'); };
  std::string report = in_child([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit lim{limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return std::string("no-limit");
    LogCapture log;
    std::string r;
    {
      auto s = SqlitePrefStore::open(file);
      for (int i = 0; i < count; ++i) {
        bool ok = s->set_int(key(i), i);
        r += (ok ? "saved " : "failed ") + std::to_string(i) + " holds=" + std::to_string(s->get_int(key(i)) == i) +
             "\n";
      }
      r += "coins " + std::to_string(s->set_int("PlayerCoin", 300)) + "\n";
    }
    return r + "--log--\n" + log_text(log);
  });
  ASSERT_NE(report, "no-limit");
  std::string log = report.substr(report.find("--log--"));
  std::set<int> saved, failed;
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    bool ok = report.find("saved " + std::to_string(i) + " holds=1\n") != std::string::npos;
    bool bad = report.find("failed " + std::to_string(i) + " holds=1\n") != std::string::npos;
    ASSERT_TRUE(ok != bad) << "every write answers and its value holds for the run:\n" << report;
    (ok ? saved : failed).insert(i);
    if (bad) {
      EXPECT_NE(log.find("could not save '" + key(i) + "' = " + std::to_string(i) + " to '" + file.string() + "'"),
                std::string::npos);
    }
  }
  ASSERT_FALSE(saved.empty()) << "the disk was full from the start";
  ASSERT_FALSE(failed.empty()) << "the disk never filled up";
  EXPECT_NE(log.find("values never saved to '" + file.string() + "'"), std::string::npos) << log;
  bool coins_saved = report.find("coins 1\n") != std::string::npos;
  LogCapture restart;
  auto s = SqlitePrefStore::open(file);
  EXPECT_FALSE(s->moved_aside()) << "a full disk does not damage the store";
  EXPECT_EQ(s->get_int("lock"), 4);
  EXPECT_EQ(s->get_int("PlayerCoin"), coins_saved ? 300 : 250);
  for (int i : saved) EXPECT_EQ(s->get_int(key(i)), i) << "saved value " << i << " was lost";
  for (int i : failed) {
    if (s->has_key(key(i))) {
      EXPECT_EQ(s->get_int(key(i)), i) << "failed value " << i << " came back wrong";
    }
  }
  EXPECT_TRUE(restart.lines().empty());
}

// A damaged store on a full disk: no fresh store can be made, so the old file goes
// back where it was and play goes on in memory with what could be read from it; the
// next run on a good disk reads it again and keeps those values.
TEST_F(StoreDir, ADamagedStoreOnAFullDiskIsPutBackForTheNextRun) {
  {
    auto s = SqlitePrefStore::open(file);
    s->set_int("lock", 4);
    s->set_int("PlayerCoin", 250);
  }
  fs::resize_file(file, 2 * page_size_of(file) + 100);  // inside the key index
  std::string report = in_child([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit lim{100, 100};  // not even the journal of the first write fits
    if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return std::string("no-limit");
    LogCapture log;
    std::string r;
    {
      auto s = SqlitePrefStore::open(file);
      r += "lock=" + std::to_string(s->get_int("lock")) + " coins=" + std::to_string(s->get_int("PlayerCoin"));
      bool saved = s->set_int("lock", 5);
      r += " set=" + std::to_string(saved) + " aside=" + std::to_string(s->moved_aside().has_value()) + "\n";
    }
    return r + log_text(log);
  });
  ASSERT_NE(report, "no-limit");
  EXPECT_NE(report.find("lock=4 coins=250 set=0 aside=0\n"), std::string::npos) << report;
  for (const std::string& fragment : {"could not start a fresh store at '" + file.string() + "'",
                                      std::string("put the old file back, to be read again next time"),
                                      "could not save 'lock' = 5 to '" + file.string() + "'"})
    EXPECT_NE(report.find(fragment), std::string::npos) << fragment << "\n" << report;
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 1u) << "only the old file, back in its place";

  auto s = SqlitePrefStore::open(file);
  EXPECT_TRUE(s->moved_aside());
  EXPECT_EQ(s->get_int("lock"), 4);
  EXPECT_EQ(s->get_int("PlayerCoin"), 250);
  EXPECT_EQ(SqlitePrefStore::open(file)->get_int("PlayerCoin"), 250) << "and the fresh store has them";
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
