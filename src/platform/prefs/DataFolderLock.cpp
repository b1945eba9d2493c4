#include "platform/prefs/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace furrow {

namespace {

// The pid written in a lock file, or 0 when there is none to read.
pid_t lock_holder(int fd) {
  char text[32] = {};
  ssize_t n = ::pread(fd, text, sizeof(text) - 1, 0);
  if (n <= 0) return 0;
  long pid = 0;
  for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
    pid = pid * 10 + (text[i] - '0');
    if (pid > 0x7fffffff) return 0;
  }
  return static_cast<pid_t>(pid);
}

}  // namespace

std::unique_ptr<DataFolderLock> DataFolderLock::take(const std::filesystem::path& folder, Outcome& outcome,
                                                     pid_t& holder, std::string& why) {
  holder = 0;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::filesystem::path file = folder / kDataFolderLockName;
  // O_NOFOLLOW: a link planted in the folder is not followed to some other file.
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    outcome = Outcome::Unavailable;
    why = "can't open the lock file '" + file.string() + "': " + std::strerror(errno);
    return nullptr;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    if (err == EWOULDBLOCK) {
      outcome = Outcome::InUse;
      holder = lock_holder(fd);
      why = "the data folder '" + folder.string() + "' is in use by another running game (" +
            (holder > 0 ? "pid " + std::to_string(holder) : std::string("its pid is not written yet")) + ")";
    } else {
      outcome = Outcome::Unavailable;
      why = "can't lock '" + file.string() + "': " + std::strerror(err);
    }
    ::close(fd);
    return nullptr;
  }
  std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
    // The lock holds all the same; only the message of a second copy lacks the pid.
    why = "can't write the pid into '" + file.string() + "': " + std::strerror(errno);
  }
  outcome = Outcome::Taken;
  return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd));
}

DataFolderLock::~DataFolderLock() {
  // The pid goes with the lock: a file left behind names nobody.
  [[maybe_unused]] int cleared = ::ftruncate(fd_, 0);
  ::close(fd_);
}

}  // namespace furrow
