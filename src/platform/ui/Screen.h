// The screen the user interface is laid out for: its size in pixels and, where
// a window exists, a way to save what it shows. Headless runs keep a size for
// layout and hit testing but have nothing to capture.
#pragma once

#include <functional>
#include <string>

namespace furrow {

class Screen {
 public:
  // Saves the screen to `path` at `scale` times its resolution; false when it could not.
  using Capture = std::function<bool(const std::string& path, int scale)>;

  int width() const { return width_; }
  int height() const { return height_; }
  // Sizes below one pixel are raised to one.
  void set_size(int width, int height);

  // Whether something draws the screen (the windowed front-end installs a capture).
  bool has_screen() const { return static_cast<bool>(capture_); }
  void set_capture(Capture capture) { capture_ = std::move(capture); }
  // NOTE: each save replaces the file; headless, it only logs that there is no screen.
  bool save_screenshot(const std::string& path, int scale);

 private:
  int width_ = 1280;
  int height_ = 720;
  Capture capture_;
};

}  // namespace furrow
