// One data folder belongs to one running game. The lock is the operating
// system's (flock on "furrow.lock" in the folder), so it goes with the process
// however that ends; the file also names the holder's pid for the message a
// second copy gives. NOTE: the lock is per open file, so a second game in the
// same process is refused as well.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>

namespace furrow {

constexpr const char* kDataFolderLockName = "furrow.lock";

class DataFolderLock {
 public:
  enum class Outcome {
    Taken,       // this game holds the folder now
    InUse,       // another running game holds it (`holder` is its pid when it could be read, else 0)
    Unavailable  // no lock file could be made there (why says so); nothing else holds it either
  };

  // Takes `folder` (made when missing) for this process.
  static std::unique_ptr<DataFolderLock> take(const std::filesystem::path& folder, Outcome& outcome, pid_t& holder,
                                              std::string& why);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

 private:
  explicit DataFolderLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace furrow
