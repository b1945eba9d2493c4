// The furrow executable run as the studio and the scripts run it: a process of
// its own, no shell, its exit status and everything it printed.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace furrow::testing {

struct Finished {
  int status = -1;  // -1: it did not exit by itself
  std::string out;  // standard output and error together
};

// Runs the executable with these arguments, and waits for it.
inline Finished run_furrow(const std::vector<std::string>& args) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::dup2(fds[1], 2);
    ::close(fds[0]);
    ::close(fds[1]);
    std::vector<char*> argv{const_cast<char*>(FURROW_EXECUTABLE)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(FURROW_EXECUTABLE, argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  Finished r;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) r.out.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace furrow::testing
