// The desktop window: SDL2 (loaded when the first window opens) with an OpenGL 3.3 core context, vsync, resizable.
// It feeds keys, mouse and the joystick axes into Input, fingers and the mouse into
// TouchInput, game controllers into the world's Gamepad, and draws the scene
// (and whatever overlay is installed: the user interface) every frame.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/controls/Touch.h"
#include "platform/core/World.h"
#include "platform/gl/SceneRenderer.h"
#include "platform/gl/UiRenderer.h"
#include "platform/input/SdlGamepad.h"

struct SDL_Window;

namespace furrow {

struct SdlLibrary;

class GameWindow final : public FrameSystem {
 public:
  GameWindow();
  ~GameWindow() override;

  // Opens the window and installs itself in the world; false (with why) when there is no display.
  bool open(World& world, const std::string& title, int width, int height, std::string& why);
  void close();
  bool is_open() const { return window_ != nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }

  void sample_input(World& world) override;
  void draw(World& world) override;

  // Draws one frame at `scale` times the window size off screen and writes it as a PNG.
  bool screenshot(World& world, const std::string& path, int scale, std::string& why);

  // Draws between the scene and the user interface (the minimap), over the user
  // interface (ad overlays), and hears clicks first (window pixels; true when the
  // click was taken, so the user interface does not get it).
  std::function<void(World&, UiRenderer&, int width, int height)> draw_underlay;
  std::function<void(World&, UiRenderer&, int width, int height)> draw_overlay;
  std::function<bool(World&, float x, float y)> on_click;

  SceneRenderer& scene() { return scene_; }
  UiRenderer& ui() { return ui_; }

 private:
  void draw_frame(World& world, int w, int h);
  const SdlLibrary* sdl_ = nullptr;  // loaded by the first open()
  SDL_Window* window_ = nullptr;
  void* gl_ = nullptr;
  int width_ = 0, height_ = 0;
  void sync_screen(World& world);
  std::pair<float, float> to_pixels(int wx, int wy) const;
  void tap(World& world, float x, float y);
  SceneRenderer scene_;
  UiRenderer ui_;
  World* world_ = nullptr;
  bool keys_[8] = {};  // W A S D Shift for the joystick
  TouchInput touch_;   // fingers and the mouse on the driving buttons and the wheel
  std::unique_ptr<SdlGamepads> gamepads_;
};

// The font the user interface is drawn in.
constexpr const char* kUiFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Writes RGBA rows (top first) as a PNG; false when the file cannot be written.
bool write_png(const std::string& path, int width, int height, const unsigned char* rgba);

}  // namespace furrow
