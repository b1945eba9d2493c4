// One data folder, one running game: a second copy of the game started on the
// folder of a running one says who holds it and leaves without touching the
// store, and the folder is free again once the first one is gone, however it ended.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/prefs/DataFolderLock.h"
#include "platform/prefs/PrefStore.h"

extern char** environ;

namespace furrow {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The game as a process of its own, its output (both streams) going to `log`.
pid_t start_game(const std::vector<std::string>& args, const fs::path& log) {
  std::vector<std::string> all = {FURROW_EXECUTABLE,          "--headless",        "--promo-host",
                                  "http://127.0.0.1:1", "--ads-switch-host", "http://127.0.0.1:1"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&files);
  return pid;
}

// The exit status of a game that ends by itself; -1 when it did not exit normally.
int wait_for(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

struct Store {
  int coins, bought;
};
Store read_store(const fs::path& dir) {
  auto store = SqlitePrefStore::open(dir / kPrefsFileName);
  return {store->get_int("PlayerCoin"), store->get_int("V1L")};
}

TEST(DataFolder, ASecondGameOnTheFolderOfARunningOneSaysWhoHoldsItAndWritesNothing) {
  fs::path root = fs::temp_directory_path() / ("furrow-folder-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::path data = root / "data";
  fs::create_directories(data);
  {
    auto store = SqlitePrefStore::open(data / kPrefsFileName);
    store->set_int("PolicyAgreed", 1);
    store->set_int("PlayerCoin", 7000);
  }
  // Into the shop, and buy the second vehicle (2000 coins).
  fs::path buy = root / "buy.script";
  std::ofstream(buy) << "frames 2\nwait 0.5\nexpect scene MainMenu\nclick Canvas/MainMenu/Play\nwait 0.3\n"
                        "click Canvas/VehicalSelection/Right\nclick Canvas/VehicalSelection/Buy\nexpect pref V1L 1\n";

  // The first game idles in its menu until it is killed.
  pid_t first = start_game({"--data-dir", data.string()}, root / "first.log");
  ASSERT_GT(first, 0);
  std::string holder;
  for (int i = 0; i < 3000 && holder != std::to_string(first) + "\n"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // another process: no frames to count
    holder = read_file(data / kDataFolderLockName);
  }
  ASSERT_EQ(holder, std::to_string(first) + "\n") << "the first game holds the folder; its log:\n"
                                                  << read_file(root / "first.log");

  pid_t second = start_game({"--data-dir", data.string(), "--script", buy.string()}, root / "second.log");
  ASSERT_GT(second, 0);
  int status = wait_for(second);
  std::string said = read_file(root / "second.log");
  ::kill(first, SIGKILL);  // the hardest ending: no clean-up runs
  ::waitpid(first, nullptr, 0);
  EXPECT_EQ(status, 2) << said;
  EXPECT_NE(said.find("the data folder '" + data.string() + "' is in use by another running game (pid " +
                      std::to_string(first) + ")"),
            std::string::npos)
      << said;
  Store after = read_store(data);
  EXPECT_EQ(after.coins, 7000) << "the second game spent coins";
  EXPECT_EQ(after.bought, 0);

  // With the first one gone, the folder is free: the same purchase goes through, once.
  pid_t third = start_game({"--data-dir", data.string(), "--script", buy.string()}, root / "third.log");
  ASSERT_GT(third, 0);
  EXPECT_EQ(wait_for(third), 0) << read_file(root / "third.log");
  after = read_store(data);
  EXPECT_EQ(after.coins, 5000);
  EXPECT_EQ(after.bought, 1);
  if (!HasFailure()) fs::remove_all(root);
}

}  // namespace
}  // namespace furrow
