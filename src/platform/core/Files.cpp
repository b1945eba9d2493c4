/*
 * Reads a regular file into a string or a byte vector through one shared template. The size comes
 * from fstat, the buffer is sized once, and read is repeated until it is full. On failure why is
 * filled and out is left empty.
 */
#include "platform/core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace furrow {

namespace {

template <class Bytes>
bool read_all(const std::filesystem::path& file, Bytes& out, std::string& why) {
  out.clear();
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    why = "can't open '" + file.string() + "': " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  // Asked of the open descriptor, so the size belongs to the file being read even if the path is
  // replaced meanwhile. A directory can be opened read-only and is turned away here.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "'" + file.string() + "' is not a file";
    ::close(fd);
    return false;
  }
  out.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  int error = 0;
  // One read may return less than asked: for 10 bytes it may give 6, then the next asks for 4 at
  // offset 6.
  while (got < out.size()) {
    ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;  // an error, or the file got shorter while it was read
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (got < out.size()) {
    why = "can't read '" + file.string() + "' to its end (" + std::to_string(got) + " of " +
          std::to_string(out.size()) + " bytes): " + (error ? std::strerror(error) : "it ended early");
    out.clear();
    return false;
  }
  return true;
}

}  // namespace

bool read_whole_file(const std::filesystem::path& file, std::string& out, std::string& why) {
  return read_all(file, out, why);
}

bool read_whole_file(const std::filesystem::path& file, std::vector<std::uint8_t>& out, std::string& why) {
  return read_all(file, out, why);
}

}  // namespace furrow
