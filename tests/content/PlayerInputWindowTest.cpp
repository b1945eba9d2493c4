// Level 0 in a real window, driven through SDL itself: a virtual game controller
// plugged in while the level runs, and a finger event sent into the window's queue.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "Host.h"
#include "LevelGame.h"
#include "VirtualDisplay.h"
#include "platform/core/Log.h"
#include "platform/gl/GameWindow.h"
#include "platform/sdl/SdlLibrary.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow::testing {
namespace {

// Each test gets a fresh game with a window opened on its world, then loads the farm scene and
// runs it past the briefing, so input meets a level already in play. The tests send input through
// SDL's own functions, let host->run_frames carry it through the window into the game, and read
// the outcome from speed() and the control state. The virtual display is shared by the whole
// suite; when it isn't ready, the tests skip.
struct PlayerInputWindow : ::testing::Test {
  static inline std::unique_ptr<VirtualDisplay> display;
  static void SetUpTestSuite() { display = std::make_unique<VirtualDisplay>(); }
  static void TearDownTestSuite() { display.reset(); }

  void SetUp() override {
    if (!display->ready()) GTEST_SKIP() << display->why();
    // Under a virtual display the window may never get the focus that controller events otherwise wait for.
    ::setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    game = std::make_unique<LevelGame>(0, 0);
    host = game->host.get();
    std::string why;
    ASSERT_TRUE(window.open(host->world(), "furrow test", 1280, 720, why)) << why;
    sdl = sdl_library(why);
    ASSERT_NE(sdl, nullptr) << why;
    ASSERT_TRUE(host->load("gameplay"));
    host->run_frames(120);  // the briefing has gone
  }
  // Runs after a skipped or failed SetUp too, so the window may never have been opened.
  void TearDown() override { window.close(); }

  float speed() { return host->world().find_path("Levels/L0/Tractor")->get_component<VehicleController>()->speed(); }

  // Declared before the window, so it is destroyed after it: the window is opened on this game's
  // world.
  std::unique_ptr<LevelGame> game;
  Host* host = nullptr;
  GameWindow window;
  const SdlLibrary* sdl = nullptr;
};

TEST_F(PlayerInputWindow, AControllerPluggedInWhileTheLevelRunsDrivesTheTractorWithItsTrigger) {
  LogCapture log;
  const int index = sdl->joystick_attach_virtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << sdl->get_error();
  SDL_Joystick* stick = sdl->joystick_open(index);
  ASSERT_NE(stick, nullptr) << sdl->get_error();
  // SDL only queues the arrival; these frames give the window the chance to handle it before the
  // trigger moves.
  host->run_frames(5);
  EXPECT_TRUE(log.contains_text("game controller '")) << "the window opened the controller as it came";

  ASSERT_EQ(sdl->joystick_set_virtual_axis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767), 0) << sdl->get_error();
  host->run_frames(100);
  EXPECT_GT(speed(), 6.0f);
  EXPECT_FLOAT_EQ(host->systems().gamepad().throttle(), 1.0f);

  // The trigger is never set back to 0, so the throttle can drop only because the controller went
  // away.
  sdl->joystick_close(stick);
  sdl->joystick_detach_virtual(index);
  host->run_frames(2);
  EXPECT_FLOAT_EQ(host->systems().gamepad().throttle(), 0.0f) << "pulled out, it lets go of the trigger";
  const float rolling = speed();
  host->run_frames(30);
  EXPECT_LT(speed(), rolling);
}

TEST_F(PlayerInputWindow, AFingerEventOnGoAccelerates) {
  std::optional<Rect> go = screen_rect(*host->world().find_path("HUD/Gameplay/Drive/Accelerate"), host->ui().screen());
  ASSERT_TRUE(go.has_value());
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = 5;
  // SDL gives finger positions as fractions of the window, not pixels: a centre at x = 960 in a
  // 1280 wide window is sent as 0.75.
  e.tfinger.x = (go->x + go->width / 2) / static_cast<float>(window.width());
  e.tfinger.y = (go->y + go->height / 2) / static_cast<float>(window.height());
  e.tfinger.pressure = 1;
  ASSERT_EQ(sdl->push_event(&e), 1) << sdl->get_error();
  host->run_frames(60);
  EXPECT_GT(speed(), 3.0f);
  // The same event is reused, so finger 5 lifts where it went down.
  e.type = SDL_FINGERUP;
  ASSERT_EQ(sdl->push_event(&e), 1) << sdl->get_error();
  host->run_frames(1);
  EXPECT_FALSE(host->world().find_path("HUD/Gameplay/Drive/Accelerate")->get_component<DrivingButton>()->pressed);
}

}  // namespace
}  // namespace furrow::testing
