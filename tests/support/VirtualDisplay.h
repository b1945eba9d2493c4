// Gives windowed tests a display: the one in $DISPLAY, or an Xvfb server of
// their own for as long as the object lives. While it lives, the leak checker
// of sanitizer builds ignores new allocations: the GL driver and the desktop bus
// keep some for the life of the process, and none of them is ours (every
// headless test still checks our own code for leaks).
#pragma once

#include <sys/types.h>

#include <string>

namespace furrow::testing {

class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  bool ready() const { return ready_; }
  const std::string& why() const { return why_; }

 private:
  pid_t server_ = -1;
  bool ready_ = false;
  std::string why_;
};

}  // namespace furrow::testing
