/*
 * Finds or starts an X display for windowed tests. The constructor takes a set DISPLAY as it is,
 * or else forks Xvfb and polls until its socket appears; the destructor stops only a server
 * started here and still unreaped.
 */
#include "VirtualDisplay.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define FURROW_LEAK_CHECK_PAUSE() __lsan_disable()
#define FURROW_LEAK_CHECK_RESUME() __lsan_enable()
#else
#define FURROW_LEAK_CHECK_PAUSE() (void)0
#define FURROW_LEAK_CHECK_RESUME() (void)0
#endif

namespace furrow::testing {

VirtualDisplay::VirtualDisplay() {
  // Runs before any return, since the destructor resumes on every path.
  FURROW_LEAK_CHECK_PAUSE();
  if (const char* d = std::getenv("DISPLAY"); d && *d) {
    ready_ = true;
    return;
  }
  // A display number of our own, so that parallel test programs do not meet.
  int n = 100 + static_cast<int>(::getpid() % 800);
  // Process 4321 gives 100 + 321, so display ":421" and socket X421.
  std::string name = ":" + std::to_string(n);
  std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
  server_ = ::fork();
  if (server_ == 0) {
    ::execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset",
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (server_ < 0) {
    why_ = "can't start Xvfb";
    return;
  }
  // 200 tries 25 ms apart wait about five seconds.
  for (int i = 0; i < 200; ++i) {
    struct stat st {};
    if (::stat(socket.c_str(), &st) == 0) {
      ::setenv("DISPLAY", name.c_str(), 1);
      ready_ = true;
      return;
    }
    int status = 0;
    if (::waitpid(server_, &status, WNOHANG) == server_) {
      // The child is reaped, so its pid may be reused; -1 keeps the destructor from signalling it.
      server_ = -1;
      why_ = "Xvfb exited (is the xvfb package installed?)";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  // server_ stays set, so the destructor still ends the slow server.
  why_ = "Xvfb did not come up";
}

VirtualDisplay::~VirtualDisplay() {
  FURROW_LEAK_CHECK_RESUME();
  if (server_ > 0) {
    ::kill(server_, SIGTERM);
    int status = 0;
    ::waitpid(server_, &status, 0);
    ::unsetenv("DISPLAY");
  }
}

}  // namespace furrow::testing
