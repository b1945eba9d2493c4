// Draws the 3D scene with OpenGL 3.3 (keeping to what OpenGL ES 3.0 also has):
// every enabled mesh and skinned-mesh renderer of an active object, seen from
// the active camera, under a sky with a sun and clouds, on a grass ground, lit by
// the sun (with a soft shadow map over the area around the camera) and by the
// sky and the ground's bounce, in fog of the horizon's colour.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/Mat4.h"
#include "platform/render/Renderers.h"

namespace furrow {

class World;
class FieldWork;
class ParticleEmitter;
struct ModelData;

// Among enabled cameras of active objects, the one with the highest depth
// (the last one found wins a tie); nullptr when none.
const Camera* active_camera(const World& world);

// The light of the scene: sun, sky and fog.
struct SceneLight {
  Vec3 sun_towards{0.45f, 0.8f, 0.3f};  // from the ground towards the sun
  Colour sun{1.0f, 0.93f, 0.8f, 1};
  Colour sky{0.42f, 0.5f, 0.62f, 1};       // ambient light from above
  Colour bounce{0.3f, 0.3f, 0.22f, 1};     // from the ground below
  Colour horizon{0.74f, 0.84f, 0.93f, 1};  // the sky's lowest colour, and the fog's
  Colour zenith{0.3f, 0.52f, 0.85f, 1};
  float fog_density = 1.0f / 420.0f;  // fog reaches 63% at this many metres' inverse
  float shadow_extent = 40.0f;        // metres around the camera's focus that cast and receive shadows
};

class SceneRenderer {
 public:
  SceneRenderer() = default;
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Needs a current OpenGL 3.3 context; false (with why) when shaders do not build.
  bool init(std::string& why);
  // Draws into the bound framebuffer of the given size in pixels.
  void draw(const World& world, int width, int height);
  SceneLight light;
  Colour ground{0.8f, 0.9f, 0.75f, 1};  // tints the grass texture
  std::string ground_texture = "textures/grass.png";
  std::string cloud_texture = "textures/clouds.png";
  float ground_tile = 4.0f;  // metres per repeat of the ground's texture
  // NOTE: the 3D scene is drawn at this fraction of the target's pixels and scaled up
  // to it (the user interface stays sharp): a software renderer or a phone's GPU
  // spends its time per pixel, and the lit, textured, shadowed scene costs several
  // times the flat one.
  float render_scale = 0.6f;
  int drawn_last_frame() const { return drawn_; }

 private:
  struct GpuPart {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int count = 0;
    Colour colour;
    unsigned texture = 0;
    bool paint = false;
  };
  struct GpuMesh {
    std::vector<GpuPart> parts;
    float radius = 0;  // of the sphere round the node's origin that holds the mesh
  };
  struct GpuModel {
    std::shared_ptr<const ModelData> data;  // keeps the key alive
    std::vector<GpuMesh> meshes;
  };
  struct ShapeLook {
    std::string name;  // the texture it was resolved for
    unsigned texture = 0;
  };
  struct Item {  // one mesh to draw this frame
    Mat4 model;
    const GpuPart* part = nullptr;  // a model's part, or
    int shape = -1;                 // a built-in shape
    Colour colour;
    unsigned texture = 0;
    bool world_uv = false;
    Vec3 shape_uv{};  // a road's texture along its length (see the scene shader's u_shape_uv)
    Vec3 centre;      // a sphere that holds it, for culling
    float radius = 0;
    float distance = 0;               // from the eye, squared
    bool casts = true;                // into the shadow map
    const FieldWork* work = nullptr;  // a field whose worked part shows
    const Renderer* flat = nullptr;   // a built-in shape lying flat (a road, a yard, a field)
  };
  struct WorkMask {
    unsigned texture = 0;
    std::uint32_t version = ~0u;
  };
  void update_work_masks(const World& world);

  void collect(const World& world);
  void draw_particles(const World& world, Vec3 right, Vec3 up);
  // Whether the topmost flat shape under the emitter is ground it raises particles from.
  bool over_ground(const ParticleEmitter& e) const;
  bool in_view(Vec3 centre, float radius) const;
  void collect_one(const Renderer& r);
  void shadow_pass(Vec3 focus);
  void draw_item(const Item& item);
  const GpuModel& gpu_model(const std::shared_ptr<const ModelData>& model);
  unsigned texture(const std::string& name);  // 0 when it can't be read (logged once)

  unsigned program_ = 0, depth_program_ = 0, sky_program_ = 0, particle_program_ = 0;
  unsigned particle_vao_ = 0, particle_vbo_ = 0;
  std::vector<float> particle_vertices_;    // kept between frames: no allocation once grown
  std::vector<ParticleEmitter*> emitters_;  // this frame's, likewise
  std::uint64_t advanced_frame_ = ~0ull;    // the frame particles were last advanced for
  bool advance_ = false;
  struct ParticleUniforms {
    int view_proj = -1, colour = -1, eye = -1, fog_colour = -1, fog_density = -1;
  } particle_u_;
  std::array<unsigned, 6> vaos_{};
  std::array<unsigned, 6> vbos_{};
  std::array<int, 6> counts_{};
  unsigned sky_vao_ = 0;
  unsigned white_ = 0;
  unsigned shadow_fbo_ = 0, shadow_map_ = 0;
  unsigned scaled_fbo_ = 0, scaled_colour_ = 0, scaled_depth_ = 0;
  int scaled_w_ = 0, scaled_h_ = 0;
  bool bind_scaled_target(int w, int h);
  int shadow_size_ = 1024;
  struct Uniforms {
    int view_proj = -1, model = -1, normal_matrix = -1, light_view_proj = -1, colour = -1, texture = -1, shadow = -1,
        world_uv = -1, shadow_texel = -1, eye = -1, sun_dir = -1, sun_colour = -1, sky = -1, bounce = -1,
        fog_colour = -1, fog_density = -1, mask_on = -1, mask = -1, worked = -1, mask_from_world = -1,
        worked_colour = -1, shape_uv = -1;
  } u_;
  int u_light_mvp_ = -1;
  struct SkyUniforms {
    int right = -1, up = -1, forward = -1, sun_dir = -1, sun_colour = -1, horizon = -1, zenith = -1, clouds = -1;
  } sky_u_;
  std::unordered_map<const ModelData*, GpuModel> models_;
  std::unordered_map<std::string, unsigned> textures_;
  std::unordered_map<const Renderer*, ShapeLook> shape_looks_;
  std::unordered_map<const FieldWork*, WorkMask> work_masks_;
  std::vector<Item> items_;
  Mat4 view_proj_, view_, light_view_proj_;
  float tan_half_ = 0.6f, aspect_ = 1.0f, far_ = 1000.0f;
  Vec3 eye_{};
  int drawn_ = 0;
};

}  // namespace furrow
