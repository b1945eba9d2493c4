// Application services: quit, open a URL with the system, platform kind, the
// build's identity. The windowed front-end installs the desktop opener
// (DesktopOpener.h: http and https only, no shell); headless
// runs only log the address.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace furrow {

enum class PlatformKind { Other, Android, IOS };

// How the device is held, as its sensors report it.
enum class DeviceOrientation { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, FaceUp, FaceDown };
// How the screen is laid out.
enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

struct AppSettings {
  std::string app_id;  // application identifier (package name)
  std::string product_name;
  bool development_build = false;
  PlatformKind platform = PlatformKind::Other;
};

// The build's own settings, from the build system.
AppSettings default_app_settings();

class App {
 public:
  explicit App(AppSettings s = default_app_settings()) : settings_(std::move(s)) {}

  const AppSettings& settings() const { return settings_; }
  AppSettings& settings() { return settings_; }
  const std::string& app_id() const { return settings_.app_id; }
  const std::string& product_name() const { return settings_.product_name; }
  bool development_build() const { return settings_.development_build; }
  PlatformKind platform() const { return settings_.platform; }

  void quit() { quit_requested_ = true; }
  bool quit_requested() const { return quit_requested_; }

  // Opens an http, https or store address; anything else is refused and logged.
  // Returns whether the address was handed on.
  bool open_url(std::string_view url);
  // Who opens accepted addresses; empty: only log them (headless).
  void set_url_opener(std::function<void(const std::string&)> opener) { opener_ = std::move(opener); }

  // Screen sleep timeout; -1 = never sleep.
  void set_sleep_timeout(int t) { sleep_timeout_ = t; }
  int sleep_timeout() const { return sleep_timeout_; }

  // NOTE: a desktop has no orientation sensor (Unknown) and a landscape screen;
  // tests and phone front-ends turn the device with set_device_orientation.
  DeviceOrientation device_orientation() const { return device_orientation_; }
  ScreenOrientation screen_orientation() const { return screen_orientation_; }
  // The screen follows the device when it is held upright (auto-rotation); held flat it stays.
  void set_device_orientation(DeviceOrientation d);
  void set_screen_orientation(ScreenOrientation s) { screen_orientation_ = s; }

 private:
  AppSettings settings_;
  bool quit_requested_ = false;
  int sleep_timeout_ = 0;
  DeviceOrientation device_orientation_ = DeviceOrientation::Unknown;
  ScreenOrientation screen_orientation_ = ScreenOrientation::LandscapeLeft;
  std::function<void(const std::string&)> opener_;
};

// True for http://, https:// and the stores' own schemes (market://, amzn://, itms-apps://).
bool is_openable_url(std::string_view url);

}  // namespace furrow
