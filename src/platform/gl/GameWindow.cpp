/*
 * Ties one SDL window and its OpenGL context to a World, and saves pictures of what it draws.
 * Opening registers the window as a frame system, so each frame the world first calls
 * sample_input, which drains SDL's event queue into Input, the touch tracker and the gamepads, and
 * later draw, which renders and swaps buffers. Both draw and screenshot go through draw_frame, so
 * a saved picture has the same layers as the screen. The drawable size in width_ and height_ is
 * shared by drawing, pointer conversion and the UI's screen.
 */
#include "platform/gl/GameWindow.h"

#include <algorithm>
#include <vector>

#include "platform/core/Log.h"
#include "platform/gl/Gl.h"
#include "platform/input/Input.h"
#include "platform/sdl/SdlLibrary.h"
#include "platform/ui/UiSystem.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO_OFF
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace furrow {

// The stride of width * 4 bytes means the rows must be tightly packed, with no padding between
// them.
bool write_png(const std::string& path, int width, int height, const unsigned char* rgba) {
  return stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4) != 0;
}

GameWindow::GameWindow() = default;
GameWindow::~GameWindow() { close(); }

// Acquires things in dependency order: video subsystem, window, context, entry points, renderers.
// The world learns of the window only after all of these succeed, so a failure part way has
// nothing to unregister. From the context step on, close() does the undoing, as it skips whatever
// was not made yet.
bool GameWindow::open(World& world, const std::string& title, int width, int height, std::string& why) {
  sdl_ = sdl_library(why);
  if (!sdl_) return false;
  const SdlLibrary& sdl = *sdl_;
  if (sdl.init_sub_system(SDL_INIT_VIDEO) != 0) {
    why = sdl.get_error();
    return false;
  }
  // SDL reads these attributes while it creates the window and context, so they have to be set
  // before both.
  sdl.gl_set_attribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  sdl.gl_set_attribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  sdl.gl_set_attribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  sdl.gl_set_attribute(SDL_GL_DOUBLEBUFFER, 1);
  sdl.gl_set_attribute(SDL_GL_DEPTH_SIZE, 24);
  window_ = sdl.create_window(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
  if (!window_) {
    why = sdl.get_error();
    sdl.quit_sub_system(SDL_INIT_VIDEO);
    return false;
  }
  gl_ = sdl.gl_create_context(window_);
  if (!gl_) {
    why = sdl.get_error();
    close();
    return false;
  }
  // Creating the context also made it current, which the look-up of entry points and the
  // renderers' set-up below rely on.
  if (!load_gl(sdl.gl_get_proc_address, why)) {
    close();
    return false;
  }
  sdl.gl_set_swap_interval(1);
  // The size asked for is in window units; the drawable may have more pixels, so the real size is
  // read back.
  sdl.gl_get_drawable_size(window_, &width_, &height_);
  if (!scene_.init(why) || !ui_.init(kUiFontFile, why)) {
    close();
    return false;
  }
  gamepads_ = std::make_unique<SdlGamepads>(sdl);
  world_ = &world;
  world.add_system(this);
  world.set_service<GameWindow>(this);
  sync_screen(world);
  // The callback holds this window and a reference to the world, so close() must take it out
  // again. The reason for a failure goes to the log, since the caller gets only a bool.
  if (UiSystem* ui = world.service<UiSystem>())
    ui->screen().set_capture([this, &world](const std::string& path, int scale) {
      std::string why2;
      bool ok = screenshot(world, path, scale, why2);
      if (!ok) log_error("RENDER", why2);
      return ok;
    });
  return true;
}

void GameWindow::sync_screen(World& world) {
  if (UiSystem* ui = world.service<UiSystem>()) ui->screen().set_size(width_, height_);
}

// Works on a window that is open, half opened or already closed: each part is tested and then
// cleared, so the destructor can call it after an explicit close. The world is detached first, so
// it no longer calls a window whose context is gone, and the context is deleted before the window
// it belongs to.
void GameWindow::close() {
  if (world_) {
    if (UiSystem* ui = world_->service<UiSystem>()) ui->screen().set_capture(nullptr);
    world_->remove_system(this);
    world_->set_service<GameWindow>(nullptr);
    world_ = nullptr;
  }
  touch_.release_all();
  gamepads_.reset();
  if (gl_) sdl_->gl_delete_context(gl_);
  gl_ = nullptr;
  if (window_) {
    sdl_->destroy_window(window_);
    sdl_->quit_sub_system(SDL_INIT_VIDEO);
  }
  window_ = nullptr;
}

namespace {

// Uses scancodes, which name positions on the keyboard, so W, A, S and D stay in the same place on
// other layouts. Key::Count stands for a key the game does not use.
Key key_of(SDL_Scancode s) {
  switch (s) {
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_A: return Key::A;
    case SDL_SCANCODE_D: return Key::D;
    case SDL_SCANCODE_W: return Key::W;
    case SDL_SCANCODE_S: return Key::S;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return Key::Shift;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_RETURN: return Key::Return;
    default: return Key::Count;
  }
}

}  // namespace

// Scales by drawable size over window size, each axis on its own. With a window 800 wide and a
// drawable 1600 wide, x = 100 becomes 200. A window size of zero falls back to a factor of 1
// instead of dividing by zero.
std::pair<float, float> GameWindow::to_pixels(int wx, int wy) const {
  // Window coordinates can differ from drawable pixels on high-density screens.
  int ww = 0, wh = 0;
  sdl_->get_window_size(window_, &ww, &wh);
  float sx = ww > 0 ? static_cast<float>(width_) / static_cast<float>(ww) : 1.0f;
  float sy = wh > 0 ? static_cast<float>(height_) / static_cast<float>(wh) : 1.0f;
  return {static_cast<float>(wx) * sx, static_cast<float>(wy) * sy};
}

void GameWindow::sample_input(World& world) {
  Input* in = world.service<Input>();
  SDL_Event e;
  while (sdl_ && sdl_->poll_event(&e)) {
    switch (e.type) {
      case SDL_QUIT: world.app().quit(); break;
      case SDL_WINDOWEVENT:
        // Keeps the cached size in step with the window, since drawing, taps and finger positions
        // are all computed from it.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          sdl_->gl_get_drawable_size(window_, &width_, &height_);
          sync_screen(world);
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // Auto-repeat would otherwise count as new presses while a key is held.
        if (e.key.repeat) break;
        Key k = key_of(e.key.keysym.scancode);
        if (k == Key::Count || !in) break;
        bool down = e.type == SDL_KEYDOWN;
        if (down) in->press(k);
        else in->release(k);
        // W, A, S, D and Shift work the joystick on foot.
        if (k == Key::W) keys_[0] = down;
        if (k == Key::A) keys_[1] = down;
        if (k == Key::S) keys_[2] = down;
        if (k == Key::D) keys_[3] = down;
        if (k == Key::Shift) keys_[4] = down;
        // Axes are recomputed from the held keys at each change, so opposite keys cancel: W and S
        // together give 1 - 1 = 0, and letting go of S gives 1 again. Running needs Shift and W
        // together, pressed in either order.
        in->set_axis("Vertical", (keys_[0] ? 1.0f : 0.0f) - (keys_[2] ? 1.0f : 0.0f));
        in->set_axis("Horizontal", (keys_[3] ? 1.0f : 0.0f) - (keys_[1] ? 1.0f : 0.0f));
        in->set_axis("run", keys_[4] && keys_[0] ? 1.0f : 0.0f);
        break;
      }
      // SDL also reports each finger as the mouse (and the mouse as a finger): each is taken once, as itself.
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
          auto [x, y] = to_pixels(e.button.x, e.button.y);
          touch_.down(world, TouchInput::kMouse, x, y);
        }
        break;
      case SDL_MOUSEMOTION: {
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        auto [x, y] = to_pixels(e.motion.x, e.motion.y);
        (void)y;
        touch_.mouse_moved(x, static_cast<float>(width_));
        break;
      }
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
          auto [x, y] = to_pixels(e.button.x, e.button.y);
          // A release becomes a tap only when touch_.up returns true; the finger branch below
          // follows the same rule.
          if (touch_.up(TouchInput::kMouse)) tap(world, x, y);
        }
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
        // Fingers come in 0..1 of the window.
        const float x = e.tfinger.x * static_cast<float>(width_), y = e.tfinger.y * static_cast<float>(height_);
        // The finger's id ties its down, move and up events together, so several fingers can be
        // tracked at once.
        const auto id = static_cast<std::int64_t>(e.tfinger.fingerId);
        if (e.type == SDL_FINGERDOWN) touch_.down(world, id, x, y);
        else if (e.type == SDL_FINGERMOTION) touch_.move(id, x);
        else if (touch_.up(id)) tap(world, x, y);
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED:
      case SDL_CONTROLLERAXISMOTION:
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        if (Gamepad* pad = world.service<Gamepad>(); pad && gamepads_) gamepads_->handle(e, *pad);
        break;
      default: break;
    }
  }
}

// One click goes to one receiver: the on_click hook comes first, and the UI hears it only if the
// hook is absent or returns false.
void GameWindow::tap(World& world, float x, float y) {
  if (on_click && on_click(world, x, y)) return;
  if (UiSystem* ui = world.service<UiSystem>()) ui->click(world, x, y);
}

// The order of the calls is the stacking order: scene, underlay, UI, overlay. Size is a parameter
// because screenshots draw larger than the window. Each installed hook gets its own begin and end
// pair, and an empty one is skipped.
void GameWindow::draw_frame(World& world, int w, int h) {
  scene_.draw(world, w, h);
  auto overlay = [&](const auto& draw) {
    if (!draw) return;
    ui_.begin(w, h);
    draw(world, ui_, w, h);
    ui_.end();
  };
  overlay(draw_underlay);
  if (UiSystem* ui = world.service<UiSystem>()) ui_.draw(*ui, w, h);
  overlay(draw_overlay);
}

void GameWindow::draw(World& world) {
  if (!window_) return;
  draw_frame(world, width_, height_);
  sdl_->gl_swap_window(window_);
}

// Renders into a temporary framebuffer, reads the pixels back, then flips and writes them. The
// window's own picture is not swapped or replaced.
bool GameWindow::screenshot(World& world, const std::string& path, int scale, std::string& why) {
  if (!window_) {
    why = "there is no window";
    return false;
  }
  // A screenshot may come between frames or before this frame's GUI pass (on a
  // scene's first frame, say): lay the UI out as it stands now.
  if (UiSystem* ui = world.service<UiSystem>()) ui->rebuild(world);
  int w = width_ * scale, h = height_ * scale;
  GLuint fbo = 0, colour = 0, depth = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glGenRenderbuffers(1, &colour);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  // A driver may refuse the size, for example 1920x1080 at scale 10, which asks for 19200x10800.
  // The failure is only remembered here, so that the clean-up below runs in both cases.
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  std::vector<unsigned char> pixels;
  if (ok) {
    draw_frame(world, w, h);
    pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  }
  // Puts back the window's framebuffer and viewport, so later drawing does not land in the deleted
  // target or at the scaled size.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteRenderbuffers(1, &depth);
  glDeleteRenderbuffers(1, &colour);
  glDeleteFramebuffers(1, &fbo);
  glViewport(0, 0, width_, height_);
  if (!ok) {
    why = "no off-screen framebuffer of " + std::to_string(w) + "x" + std::to_string(h);
    return false;
  }
  // OpenGL reads bottom row first; pictures are stored top row first.
  std::size_t row = static_cast<std::size_t>(w) * 4;
  // Swaps rows from both ends towards the middle. With h = 5, rows 0 and 4 then 1 and 3 change
  // places, and row 2 stays.
  for (int y = 0; y < h / 2; ++y)
    std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)),
                     pixels.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y + 1)),
                     pixels.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(h - 1 - y)));
  // Blending can leave alpha below 255 in the framebuffer, which would make parts of the PNG
  // see-through, so every fourth byte is set to opaque.
  for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  if (!write_png(path, w, h, pixels.data())) {
    why = "can't write '" + path + "'";
    return false;
  }
  return true;
}

}  // namespace furrow
