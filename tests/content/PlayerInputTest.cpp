// Level 0 of the shipped game driven as a player with a game controller or a
// touch screen would: a recorded stream of SDL's game-controller events played
// into the pad, and fingers on the on-screen driving buttons and the HUD.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Host.h"
#include "LevelGame.h"
#include "platform/controls/Touch.h"
#include "platform/core/Log.h"
#include "platform/input/SdlGamepad.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow {
namespace {

struct Level0 : testing::LevelGame {
  Level0() : LevelGame(0, 0) {
    EXPECT_TRUE(host->load("gameplay"));
    host->run_frames(120);  // the briefing has gone
  }
  SceneObject& tractor() { return *world().find_path("Levels/L0/Tractor"); }
  float speed() { return tractor().get_component<VehicleController>()->speed(); }
  // Degrees, positive to the right.
  float heading() {
    Vec3 f = tractor().transform().forward();
    return std::atan2(f.x, f.z) * kRadToDeg;
  }
  // The middle of an object on screen, where a finger would go.
  std::pair<float, float> centre_of(const std::string& path) {
    std::optional<Rect> r = screen_rect(*world().find_path(path), host->ui().screen());
    EXPECT_TRUE(r.has_value()) << path;
    return r ? std::pair{r->x + r->width / 2, r->y + r->height / 2} : std::pair{0.0f, 0.0f};
  }
  bool pressed(const char* button) {
    return world().find_path(std::string("HUD/Gameplay/Drive/") + button)->get_component<DrivingButton>()->pressed;
  }
};

SDL_Event axis(Uint8 which, Sint16 value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = which;
  e.caxis.value = value;
  return e;
}

SDL_Event button(Uint8 which, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.button = which;
  e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
  return e;
}

TEST(PlayerInput, AGameControllersSticksTriggersAndDpadDriveTheTractor) {
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    bool drive_controls_shown;
    float min_speed, max_speed;  // m/s after 2.5 s
    float min_turn, max_turn;    // degrees of heading gained
  };
  const Sint16 full = 32767;
  for (const Case& c : std::vector<Case>{
           {"the right trigger drives ahead", {axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, full)}, true, 6, 13, -2, 2},
           {"the stick pushed right turns right",
            {axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, full), axis(SDL_CONTROLLER_AXIS_LEFTX, full)},
            true,
            2,
            13,
            20,
            360},
           {"the d-pad's left turns left",
            {axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, full), button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true)},
            true,
            2,
            13,
            -360,
            -20},
           {"a stick resting in its dead zone steers nothing",
            {axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, full), axis(SDL_CONTROLLER_AXIS_LEFTX, 3000)},
            true,
            6,
            13,
            -2,
            2},
           {"the left trigger backs up", {axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, full)}, true, -5, -1, -2, 2},
           {"with the driving controls hidden the pad drives nothing",
            {axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, full), axis(SDL_CONTROLLER_AXIS_LEFTX, full)},
            false,
            -0.1f,
            0.1f,
            -1,
            1},
       }) {
    SCOPED_TRACE(c.name);
    Level0 g;
    g.world().find_path("HUD/Gameplay/Drive")->set_active(c.drive_controls_shown);
    const float start = g.heading();
    for (const SDL_Event& e : c.events) EXPECT_TRUE(feed_gamepad(e, g.host->systems().gamepad()));
    g.host->run_frames(150);
    EXPECT_GE(g.speed(), c.min_speed);
    EXPECT_LE(g.speed(), c.max_speed);
    float turn = g.heading() - start;
    if (turn > 180) turn -= 360;
    if (turn < -180) turn += 360;
    EXPECT_GE(turn, c.min_turn);
    EXPECT_LE(turn, c.max_turn);
  }
}

TEST(PlayerInput, AControllersStartPausesAndBIsTheBackKey) {
  Level0 g;
  Gamepad& pad = g.host->systems().gamepad();
  EXPECT_FALSE(g.world().find_path("HUD/PausePanel")->active_self());
  feed_gamepad(button(SDL_CONTROLLER_BUTTON_START, true), pad);
  EXPECT_TRUE(g.world().find_path("HUD/PausePanel")->active_self());
  EXPECT_LT(g.world().time().time_scale, 0.01f);
  feed_gamepad(button(SDL_CONTROLLER_BUTTON_START, false), pad);
  // Start again resumes: the panel's Resume sits over the pause button.
  feed_gamepad(button(SDL_CONTROLLER_BUTTON_START, true), pad);
  EXPECT_FALSE(g.world().find_path("HUD/PausePanel")->active_self());
  EXPECT_EQ(g.world().time().time_scale, 1.0f);
  feed_gamepad(button(SDL_CONTROLLER_BUTTON_START, false), pad);

  feed_gamepad(button(SDL_CONTROLLER_BUTTON_B, true), pad);
  g.host->step();
  EXPECT_TRUE(g.world().service<Input>()->key_down(Key::Escape));
  feed_gamepad(button(SDL_CONTROLLER_BUTTON_B, false), pad);
  g.host->step();
  EXPECT_TRUE(g.world().service<Input>()->key_up(Key::Escape));

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  EXPECT_FALSE(feed_gamepad(key, pad)) << "other events are not the pad's";
}

TEST(PlayerInput, AFingerOnGoAcceleratesAndASecondOneSteersAtTheSameTime) {
  Level0 g;
  TouchInput touch;
  auto [gx, gy] = g.centre_of("HUD/Gameplay/Drive/Accelerate");
  auto [rx, ry] = g.centre_of("HUD/Gameplay/Drive/Right");
  const float start = g.heading();
  touch.down(g.world(), 7, gx, gy);
  EXPECT_TRUE(g.pressed("Accelerate"));
  g.host->run_frames(60);
  EXPECT_GT(g.speed(), 3.0f);
  touch.down(g.world(), 8, rx, ry);
  g.host->run_frames(60);
  EXPECT_GT(g.heading() - start, 10.0f);
  EXPECT_FALSE(touch.up(8)) << "lifting off a driving button is no tap";
  EXPECT_FALSE(g.pressed("Right"));
  EXPECT_TRUE(g.pressed("Accelerate"));
  // A second finger on GO keeps it down when the first lifts.
  touch.down(g.world(), 9, gx, gy);
  touch.up(7);
  EXPECT_TRUE(g.pressed("Accelerate"));
  touch.up(9);
  EXPECT_FALSE(g.pressed("Accelerate"));
}

TEST(PlayerInput, AFingerOffTheDrivingButtonsTapsTheHudAndDragsTheSteeringWheel) {
  Level0 g;
  TouchInput touch;
  auto [px, py] = g.centre_of("HUD/Gameplay/Pause");
  touch.down(g.world(), 3, px, py);
  EXPECT_TRUE(touch.up(3));  // the caller clicks there: the window does as below
  g.host->ui().click(g.world(), px, py);
  EXPECT_TRUE(g.world().find_path("HUD/PausePanel")->active_self());

  SteeringFlags::steering_wheel = true;
  touch.down(g.world(), 4, 400, 300);
  touch.move(4, 400 + TouchInput::kWheelDrag / 2);
  EXPECT_FLOAT_EQ(VehicleController::wheel, 0.5f);
  touch.move(4, 400 - 3 * TouchInput::kWheelDrag);
  EXPECT_FLOAT_EQ(VehicleController::wheel, -1.0f);
  touch.up(4);
  EXPECT_FLOAT_EQ(VehicleController::wheel, 0.0f);
  SteeringFlags::steering_wheel = false;
}

// In tilt mode the mouse across the window stands for the phone's tilt: the left edge
// is full left, the middle straight on, the right edge full right; with tilt steering
// off the mouse leaves the tilt alone.
TEST(PlayerInput, InTiltModeTheMouseAcrossTheWindowTiltsTheTractor) {
  Level0 g;
  TouchInput touch;
  struct Case {
    bool tilt_mode;
    float x, width, tilt;
  };
  const Case cases[] = {
      {true, 0, 1280, -1.0f},   {true, 640, 1280, 0.0f},  {true, 960, 1280, 0.5f}, {true, 1280, 1280, 1.0f},
      {true, 5000, 1280, 1.0f}, {false, 960, 1280, 0.0f}, {true, 960, 0, 0.0f},  // a window not sized yet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "tilt mode " << c.tilt_mode << ", x " << c.x << " of " << c.width);
    SteeringFlags::accelerometer = c.tilt_mode;
    VehicleController::tilt = 0;
    touch.mouse_moved(c.x, c.width);
    EXPECT_FLOAT_EQ(VehicleController::tilt, c.tilt);
  }
  // The mouse at the right with GO held turns the tractor right.
  SteeringFlags::accelerometer = true;
  auto [gx, gy] = g.centre_of("HUD/Gameplay/Drive/Accelerate");
  const float start = g.heading();
  touch.down(g.world(), 7, gx, gy);
  touch.mouse_moved(1280, 1280);
  g.host->run_frames(90);
  EXPECT_GT(g.heading() - start, 10.0f);
  touch.up(7);
  SteeringFlags::accelerometer = false;
  VehicleController::tilt = 0;
}

}  // namespace
}  // namespace furrow
