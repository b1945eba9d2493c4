#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "SceneFixture.h"
#include "VirtualDisplay.h"
#include "platform/anim/Animator.h"
#include "platform/gl/GameWindow.h"
#include "platform/picture/Picture.h"
#include "platform/render/Mat4.h"
#include "platform/render/Particles.h"
#include "platform/scene/SceneLoader.h"
#include "platform/vehicle/Vehicle.h"

using furrow::testing::SceneFixture;
using furrow::testing::VirtualDisplay;

namespace furrow {
namespace {

namespace fs = std::filesystem;

// The shipped content (models, textures) in a window.
struct SceneLook : ::testing::Test {
  static inline std::unique_ptr<VirtualDisplay> display;
  static void SetUpTestSuite() { display = std::make_unique<VirtualDisplay>(); }
  static void TearDownTestSuite() { display.reset(); }
  ContentLibrary library{FURROW_CONTENT_SOURCE_DIR};
  void SetUp() override {
    if (!display->ready()) GTEST_SKIP() << display->why();
    set_default_content_library(&library);
  }
  void TearDown() override { set_default_content_library(nullptr); }

  std::shared_ptr<const Picture> shot(GameWindow& win, World& world) {
    fs::path file = fs::temp_directory_path() / ("furrow-look-" + std::to_string(::getpid()) + ".png");
    std::string why;
    EXPECT_TRUE(win.screenshot(world, file.string(), 1, why)) << why;
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(file);
    return decode_picture(bytes.data(), bytes.size(), why);
  }
};

// Where a point of the world lands in the picture a camera takes.
struct Projector {
  Mat4 view_proj;
  int width, height;
  Projector(SceneObject& cam, int w, int h) : width(w), height(h) {
    const Camera& c = *cam.get_component<Camera>();
    view_proj =
        Mat4::perspective(c.field_of_view, static_cast<float>(w) / static_cast<float>(h), c.near_plane, c.far_plane) *
        Mat4::view(cam.transform().position(), cam.transform().rotation());
  }
  std::pair<int, int> pixel(Vec3 world) const {
    Vec3 ndc = view_proj.transform_point(world);
    return {static_cast<int>((ndc.x * 0.5f + 0.5f) * static_cast<float>(width)),
            static_cast<int>((0.5f - ndc.y * 0.5f) * static_cast<float>(height))};
  }
};

float luminance(const Picture& p, int x, int y) {
  const std::uint8_t* c =
      &p.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) * 4];
  return 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2];
}

// Mean luminance over a small square around a pixel.
float mean_around(const Picture& p, std::pair<int, int> at, int half = 3) {
  float sum = 0;
  int n = 0;
  for (int y = at.second - half; y <= at.second + half; ++y)
    for (int x = at.first - half; x <= at.first + half; ++x)
      if (x >= 0 && y >= 0 && x < p.width && y < p.height) sum += luminance(p, x, y), ++n;
  return n ? sum / static_cast<float>(n) : -1;
}

TEST_F(SceneLook, TheTractorCastsAShadowDarkerThanTheSunlitGroundBesideIt) {
  SceneFixture f;
  // Seen from straight above; the sun stands high to the right and ahead (+x, +z), so the shadow falls left and back.
  f.load(R"({"objects": [
    {"name": "Cam", "position": [0, 14, 0], "rotation": [90, 0, 0], "components": [{"class": "Camera"}]},
    {"name": "Tractor", "position": [0, 1, 0], "components": [{"class": "MeshRenderer", "model": "models/tractor.glb"}]}
  ]})");
  GameWindow win;
  std::string why;
  ASSERT_TRUE(win.open(f.world(), "test", 320, 240, why)) << why;
  f.step();
  auto pic = shot(win, f.world());
  ASSERT_TRUE(pic);
  Projector cam(f.at("Cam"), pic->width, pic->height);
  float shade = mean_around(*pic, cam.pixel({-1.8f, 0, -1.2f}));
  float sun = mean_around(*pic, cam.pixel({1.8f, 0, 1.2f}));
  EXPECT_LT(shade, sun * 0.75f) << "in shadow " << shade << ", in the sun " << sun;
  // With the tractor hidden the same patch of ground is lit.
  f.at("Tractor").get_component<MeshRenderer>()->set_enabled(false);
  auto empty = shot(win, f.world());
  ASSERT_TRUE(empty);
  EXPECT_GT(mean_around(*empty, cam.pixel({-1.8f, 0, -1.2f})), sun * 0.9f);
}

TEST_F(SceneLook, TheGroundIsTexturedAndTheSkyGoesFromHorizonToZenith) {
  SceneFixture f;
  f.load(R"({"objects": [
    {"name": "Cam", "position": [0, 2, 0], "rotation": [-10, 0, 0], "components": [{"class": "Camera"}]},
    {"name": "Down", "active": false, "position": [0, 3, 0], "rotation": [60, 0, 0], "components": [{"class": "Camera", "depth": 1}]}
  ]})");
  GameWindow win;
  std::string why;
  ASSERT_TRUE(win.open(f.world(), "test", 320, 240, why)) << why;
  f.step();
  auto sky = shot(win, f.world());
  ASSERT_TRUE(sky);
  // Looking a little up: blue deepens from the horizon upwards.
  auto blue = [&](int y) {
    const std::uint8_t* c = &sky->rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(sky->width)) * 4];
    return static_cast<int>(c[2]) - static_cast<int>(c[0]);
  };
  EXPECT_GT(blue(2), blue(sky->height * 2 / 3) + 10);
  f.at("Down").set_active(true);
  f.step();
  auto ground = shot(win, f.world());
  ASSERT_TRUE(ground);
  // A patch of grass in the middle of the picture: its pixels vary as a texture's do.
  double sum = 0, sum2 = 0;
  int n = 0;
  for (int y = ground->height / 2 - 16; y < ground->height / 2 + 16; ++y)
    for (int x = ground->width / 2 - 16; x < ground->width / 2 + 16; ++x) {
      double l = luminance(*ground, x, y);
      sum += l, sum2 += l * l, ++n;
    }
  double mean = sum / n, deviation = std::sqrt(std::max(0.0, sum2 / n - mean * mean));
  EXPECT_GT(deviation, 4.0) << "mean " << mean;
  const std::uint8_t* mid =
      &ground->rgba[(static_cast<std::size_t>(ground->height / 2) * static_cast<std::size_t>(ground->width) +
                     static_cast<std::size_t>(ground->width / 2)) *
                    4];
  EXPECT_GT(mid[1], mid[0]) << "and it is green";
  EXPECT_GT(mid[1], mid[2]);
}

}  // namespace
}  // namespace furrow

namespace furrow {
namespace {

// Pixels of the dust's beige: redder than green, greener than blue, and not the saturated paint or rims.
int dust_pixels(const Picture& p) {
  int n = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const std::uint8_t* c =
          &p.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) * 4];
      int r = c[0], g = c[1], b = c[2];
      if (r > 90 && g < r && g * 4 > r * 3 && b * 20 > r * 9 && b + 10 < g) ++n;
    }
  return n;
}

// The shipped tractor on a strip of ground with the given texture ("" for none: the grass),
// tinted dark so that its own pixels are not the dust's beige.
std::string tractor_on(const std::string& texture) {
  std::string strip = texture.empty() ? ""
                                      : R"({"name": "Strip", "position": [0, 0.02, 20], "components": [
        {"class": "MeshRenderer", "size": [8, 0.04, 60], "colour": [0.3, 0.3, 0.3], "texture": ")" +
                                            texture + R"("}]},)";
  return R"({"objects": [
    {"name": "Cam", "position": [7, 5, -9], "rotation": [20, -35, 0], "components": [{"class": "Camera"}]},
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"class": "Collider", "size": [400, 1, 400]}]},)" +
         strip + R"(
    {"use": "templates/farm_tractor.json", "position": [0, 1.02, 0]},
    {"name": "Go", "components": [{"class": "DrivingButton", "kind": "Accelerate"}]}
  ]})";
}

TEST_F(SceneLook, DustRisesBehindAMovingTractorOnDirtNotBehindAStandingOneNorOnAsphaltOrGrass) {
  const struct {
    const char* ground;
    bool dust;
  } cases[] = {{"textures/dirt.png", true}, {"textures/asphalt.png", false}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(*c.ground ? c.ground : "grass");
    SceneFixture f;
    f.load(tractor_on(c.ground));
    GameWindow win;
    std::string why;
    ASSERT_TRUE(win.open(f.world(), "test", 320, 240, why)) << why;
    f.step(60);
    auto standing = shot(win, f.world());
    ASSERT_TRUE(standing);
    f.get<DrivingButton>("Go").pressed = true;
    f.step(60);
    auto moving = shot(win, f.world());
    ASSERT_TRUE(moving);
    int before = dust_pixels(*standing), after = dust_pixels(*moving);
    // A standing tractor's own beige parts (the grain bin) count a few; the dust many more.
    EXPECT_LT(before, 60);
    if (c.dust) EXPECT_GT(after, before + 150) << "standing " << before << ", moving " << after;
    else  // give or take what the turn of the view shows of the bin
      EXPECT_LT(after, before + 40) << "standing " << before << ", moving " << after;
  }
}

}  // namespace
}  // namespace furrow

namespace furrow {
namespace {

TEST_F(SceneLook, AFieldPatchChangesColourWhereThePloughHasPassedAndNowhereElse) {
  SceneFixture f;
  f.load(R"({"objects": [
    {"name": "Cam", "position": [0, 20, 0], "rotation": [90, 0, 0], "components": [{"class": "Camera"}]},
    {"name": "Field", "position": [0, 0.02, 0], "components": [
      {"class": "MeshRenderer", "size": [20, 0.04, 20], "colour": [0.85, 0.75, 0.3]},
      {"class": "FieldWork", "worker": "Plough", "width": 3, "worked_colour": [0.4, 0.25, 0.15]}]},
    {"name": "Plough", "position": [-12, 0.5, 0]}
  ]})");
  GameWindow win;
  std::string why;
  ASSERT_TRUE(win.open(f.world(), "test", 320, 240, why)) << why;
  f.step();
  auto before = shot(win, f.world());
  ASSERT_TRUE(before);
  // The plough crosses the field along x at z = 0.
  SceneObject& plough = f.at("Plough");
  for (int i = 0; i <= 24; ++i) {
    plough.transform().set_position({-12.0f + static_cast<float>(i), 0.5f, 0});
    f.step();
  }
  auto after = shot(win, f.world());
  ASSERT_TRUE(after);
  Projector cam(f.at("Cam"), after->width, after->height);
  auto red_over_green = [](const Picture& p, std::pair<int, int> at) {
    const std::uint8_t* c = &p.rgba[(static_cast<std::size_t>(at.second) * static_cast<std::size_t>(p.width) +
                                     static_cast<std::size_t>(at.first)) *
                                    4];
    return static_cast<float>(c[1]) / std::max(1.0f, static_cast<float>(c[0]));
  };
  for (float x : {-6.0f, 0.0f, 6.0f}) {
    auto on_path = cam.pixel({x, 0.05f, 0});
    EXPECT_LT(mean_around(*after, on_path), mean_around(*before, on_path) * 0.8f) << "worked soil is darker at x " << x;
    EXPECT_LT(red_over_green(*after, on_path), red_over_green(*before, on_path) - 0.1f) << "and browner";
  }
  auto aside = cam.pixel({0, 0.05f, 6});
  EXPECT_NEAR(mean_around(*after, aside), mean_around(*before, aside), 3.0f) << "the field aside is as it was";
}

}  // namespace
}  // namespace furrow

namespace furrow {
namespace {

// The angle between two rotations, in degrees.
float degrees_between(Quat a, Quat b) {
  float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return 2 * std::acos(std::min(1.0f, d)) * 180.0f / 3.14159265f;
}

TEST_F(SceneLook, AModelTractorsWheelsTurnAsItDrivesAndItsFrontWheelsSteer) {
  SceneFixture f;
  f.load(R"({"objects": [
    {"name": "Cam", "position": [8, 4, 0], "rotation": [20, -90, 0], "components": [{"class": "Camera"}]},
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"class": "Collider", "size": [400, 1, 400]}]},
    {"name": "Tractor", "position": [0, 1.02, 0], "components": [
      {"class": "RigidBody", "mass": 1500},
      {"class": "Collider", "size": [2.2, 1.8, 4.2], "center": [0, -0.1, 0], "friction": 0},
      {"class": "VehicleController"}],
     "children": [{"name": "Body", "components": [{"class": "MeshRenderer", "model": "models/tractor.glb"}]}]},
    {"name": "Go", "components": [{"class": "DrivingButton", "kind": "Accelerate"}]},
    {"name": "Left", "components": [{"class": "DrivingButton", "kind": "Left"}]}]})");
  GameWindow win;
  std::string why;
  ASSERT_TRUE(win.open(f.world(), "test", 160, 120, why)) << why;
  f.step(2);
  SceneObject& rear = f.at("Tractor/Body/Tractor/WheelRL");
  SceneObject& front = f.at("Tractor/Body/Tractor/WheelFL");
  Quat rear_still = rear.transform().local_rotation();
  f.step(30);
  EXPECT_LT(degrees_between(rear.transform().local_rotation(), rear_still), 0.01f) << "standing, nothing turns";
  f.get<DrivingButton>("Go").pressed = true;
  f.step(60);
  Quat a = rear.transform().local_rotation();
  f.step(1);
  Quat b = rear.transform().local_rotation();
  EXPECT_GT(degrees_between(a, b), 1.0f) << "a rolling wheel turns between two frames";
  // A wheel turns by the distance over its radius: the small front wheel turns faster than the big rear one.
  Quat fa = front.transform().local_rotation();
  f.step(1);
  float rear_step = degrees_between(b, rear.transform().local_rotation());
  float front_step = degrees_between(fa, front.transform().local_rotation());
  EXPECT_GT(front_step, rear_step * 1.4f);
  // Steering left turns the front wheels about the upright, not the rear ones.
  f.get<DrivingButton>("Go").pressed = false;
  f.get<DrivingButton>("Left").pressed = true;
  f.step(30);
  Vec3 front_axle = front.transform().local_rotation().rotate({1, 0, 0});
  Vec3 rear_axle = rear.transform().local_rotation().rotate({1, 0, 0});
  EXPECT_GT(std::fabs(front_axle.z), 0.2f) << "the front axle points off the side";
  EXPECT_LT(std::fabs(rear_axle.z), 0.01f);
}

}  // namespace
}  // namespace furrow

namespace furrow {
namespace {

TEST_F(SceneLook, ARoadShowsEdgeLinesAndADashedCentreLineAtItsOwnScale) {
  SceneFixture f;
  f.load(R"({"objects": [
    {"name": "Cam", "position": [0, 9, -12], "rotation": [35, 0, 0], "components": [{"class": "Camera"}]},
    {"name": "Road", "components": [{"class": "MeshRenderer", "mesh": "Box", "size": [7, 0.05, 60],
      "colour": [1, 1, 1], "texture": "textures/road.png", "texture_along": 6}]}
  ]})");
  GameWindow win;
  std::string why;
  ASSERT_TRUE(win.open(f.world(), "test", 640, 480, why)) << why;
  f.step(2);
  auto p = shot(win, f.world());
  ASSERT_TRUE(p);
  Projector project(f.at("Cam"), p->width, p->height);
  auto at = [&](float x, float z) { return mean_around(*p, project.pixel({x, 0.03f, z}), 1); };
  // Along the road, 6 m to 16 m ahead of the camera's foot: the plain asphalt a quarter across, the edge
  // lines a third of a metre in from each verge, and the centre line in dashes of 3 m with gaps of 3 m.
  int edge_lit = 0, centre_lit = 0, centre_dark = 0, samples = 0;
  for (float z = -6; z <= 4; z += 0.25f) {
    float asphalt = (at(-1.75f, z) + at(1.75f, z)) / 2;
    edge_lit += at(-3.17f, z) > asphalt + 40 && at(3.17f, z) > asphalt + 40 ? 1 : 0;
    float centre = at(0, z);
    centre_lit += centre > asphalt + 40 ? 1 : 0;
    centre_dark += centre < asphalt + 15 ? 1 : 0;
    ++samples;
  }
  EXPECT_GT(edge_lit, samples * 9 / 10) << "the edge lines run the whole way";
  EXPECT_GT(centre_lit, samples / 3) << "dashes down the middle";
  EXPECT_GT(centre_dark, samples / 3) << "with gaps between them";
}

// Pixels within `half` of a point of the picture that differ from another picture's by more than a little.
int changed_around(const Picture& a, const Picture& b, std::pair<int, int> at, int half) {
  int n = 0;
  for (int y = std::max(0, at.second - half); y <= std::min(a.height - 1, at.second + half); ++y)
    for (int x = std::max(0, at.first - half); x <= std::min(a.width - 1, at.first + half); ++x) {
      std::size_t i =
          (static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) + static_cast<std::size_t>(x)) * 4;
      int d = 0;
      for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(static_cast<int>(a.rgba[i + c]) - b.rgba[i + c]));
      if (d > 24) ++n;
    }
  return n;
}

// The farm tractor's two grain streams, each switched the way the level scripts switch it.
struct GrainStreamCase {
  const char* what;
  const char* emitter;  // the stream's object
  void (*set)(SceneFixture& f, bool on);
};

// Pictures of the standing tractor with the effect off, on, and off again, and where the
// stream's emitter was while it was on. Without grain, the emitter throws nothing: the same
// frames then differ only by the grain (the bin itself tips and the spout moves as they play).
struct GrainRun {
  std::shared_ptr<const Picture> off, on, off_again;
  std::pair<int, int> below_emitter;  // in the pictures, just below the emitter while it was on
};

TEST_F(SceneLook, AGrainStreamShowsWhileItsEffectIsOnAndGoesWhenItIsOff) {
  const GrainStreamCase cases[] = {
      {"loading at the field: the ParticlesGrains object", "Tractor/ParticlesGrains",
       [](SceneFixture& f, bool on) { f.at("Tractor/ParticlesGrains").set_active(on); }},
      {"unloading at the silo: the grain bin's unloading", "Tractor/GrainBin/GrainStream",
       [](SceneFixture& f, bool on) { f.at("Tractor/GrainBin").get_component<Animator>()->set_enabled(on); }},
  };
  for (const GrainStreamCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto run = [&](bool grain) {
      GrainRun r;
      SceneFixture f;
      f.load(R"({"objects": [
        {"name": "Cam", "position": [8, 3, -2], "rotation": [10, -90, 0], "components": [{"class": "Camera"}]},
        {"name": "Ground", "position": [0, -0.5, 0], "components": [{"class": "Collider", "size": [400, 1, 400]}]},
        {"use": "templates/farm_tractor.json", "position": [0, 1.02, 0]}
      ]})");
      if (!grain) f.get<ParticleEmitter>(c.emitter).rate = 0;
      GameWindow win;
      std::string why;
      EXPECT_TRUE(win.open(f.world(), "test", 320, 240, why)) << why;
      f.step(60);  // the tractor settles on its wheels
      r.off = shot(win, f.world());
      c.set(f, true);
      f.step(20);
      r.on = shot(win, f.world());
      // Just below the emitter, where the grain has only begun to fall.
      if (r.on)
        r.below_emitter = Projector(f.at("Cam"), r.on->width, r.on->height)
                              .pixel(f.at(c.emitter).transform().position() - Vec3{0, 0.3f, 0});
      c.set(f, false);
      f.step(60);  // the last grains land
      r.off_again = shot(win, f.world());
      return r;
    };
    GrainRun with = run(true), without = run(false);
    ASSERT_TRUE(with.off && with.on && with.off_again && without.off && without.on && without.off_again);
    auto at = with.below_emitter;
    EXPECT_LT(changed_around(*with.off, *without.off, at, 12), 5) << "nothing pours while the effect is off";
    EXPECT_GT(changed_around(*with.on, *without.on, at, 12), 40) << "grain pours while it is on";
    EXPECT_LT(changed_around(*with.off_again, *without.off_again, at, 12), 5) << "and stops when it is off again";
  }
}

TEST_F(SceneLook, ABodyFallingIntoThePondThrowsUpASplashWhereItComesIn) {
  SceneFixture f;
  // The pond's trigger with the shipped splash; the body that falls in has no look of its own,
  // so that only the splash changes the picture.
  f.load(R"({"objects": [
    {"name": "Cam", "position": [0, 6, -14], "rotation": [20, 0, 0], "components": [{"class": "Camera"}]},
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"class": "Collider", "size": [400, 1, 400]}]},
    {"name": "Pond", "components": [
      {"class": "Collider", "size": [12, 2, 8], "center": [0, 1, 0], "is_trigger": true},
      {"class": "ParticleEmitter", "splash": true, "burst": 80, "rate": 0, "max_particles": 160, "life": 1.3,
       "velocity": [0, 4.5, 0], "spread": 2.0, "box": [1.5, 0.2, 1.5], "gravity": 9.8, "drag": 0.3, "size": 0.35,
       "grow": 0.5, "colour": [0.8, 0.9, 1.0, 0.7]}]},
    {"name": "Crate", "position": [3, 5, 0], "components": [{"class": "RigidBody", "mass": 100}, {"class": "Collider", "size": [1, 1, 1]}]}
  ]})");
  GameWindow win;
  std::string why;
  ASSERT_TRUE(win.open(f.world(), "test", 320, 240, why)) << why;
  f.step();
  auto first = shot(win, f.world());
  f.step(25);  // still above the water
  auto falling = shot(win, f.world());
  f.step(30);  // in: it crossed the surface at about frame 43
  auto in = shot(win, f.world());
  ASSERT_TRUE(first && falling && in);
  Projector cam(f.at("Cam"), in->width, in->height);
  auto entry = cam.pixel({3, 0.8f, 0}), far_side = cam.pixel({-3, 0.8f, 0});
  EXPECT_LT(changed_around(*first, *falling, entry, 15), 5) << "no splash before it comes in";
  EXPECT_GT(changed_around(*first, *in, entry, 15), 60) << "a splash where it came in";
  EXPECT_LT(changed_around(*first, *in, far_side, 15), 5) << "and not across the pond";
}

}  // namespace
}  // namespace furrow
