/*
 * Turns an address into a web address and starts an opener program on it without waiting for that
 * program to end. open_with_desktop first passes the address through desktop_address, where an
 * empty result means refusal, then spawns the opener with its standard streams on /dev/null and
 * leaves a detached thread to collect it.
 */
#include "platform/core/DesktopOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/core/App.h"
#include "platform/core/Log.h"

extern char** environ;

namespace furrow {

namespace {

// Lowers s but not prefix, so prefix must be given in lower case. The size test comes first
// because std::equal reads prefix.size() characters of s.
bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
           return a == std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace

std::string desktop_address(std::string_view url) {
  if (!is_openable_url(url)) return {};
  if (starts_with_nocase(url, "http://") || starts_with_nocase(url, "https://")) return std::string(url);
  struct Store {
    std::string_view scheme, web;
  };
  static constexpr Store kStores[] = {
      {"market://details?", "https://play.google.com/store/apps/details?"},
      {"amzn://apps/android?", "https://www.amazon.com/gp/mas/dl/android?"},
      {"itms-apps://", "https://"},
  };
  for (const Store& s : kStores)
    if (starts_with_nocase(url, s.scheme)) return std::string(s.web) + std::string(url.substr(s.scheme.size()));
  return {};
}

bool open_with_desktop(std::string_view url, const std::string& opener) {
  std::string address = desktop_address(url);
  if (address.empty()) {
    log_error("APP",
              "not opening '" + std::string(url.substr(0, 200)) + "': the desktop opens only web and store addresses");
    return false;
  }
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&files, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  // argv wants writable char pointers, so both strings are copied into null-terminated buffers
  // that outlive the spawn call.
  std::vector<char> name(opener.begin(), opener.end()), arg(address.begin(), address.end());
  name.push_back('\0');
  arg.push_back('\0');
  char* argv[] = {name.data(), arg.data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error number instead of setting errno, which is why strerror is given
  // err below.
  int err = posix_spawnp(&pid, name.data(), &files, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&files);
  if (err != 0) {
    log_error("APP", "could not start " + opener + " to open '" + address.substr(0, 200) + "': " + std::strerror(err));
    return false;
  }
  // The opener hands the address to the browser and ends; collect it so that it leaves no zombie.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
}

}  // namespace furrow
