/*
 * Draws the 3D scene of a World with OpenGL. After init() has built the shaders, the built-in
 * shapes and the shadow map, draw() runs a frame: it reads the camera, uploads changed work masks,
 * gathers the renderers into items_ sorted by distance, fills the shadow map, then paints opaque
 * items, ground, sky, see-through items and particles. The steps share the camera fields and
 * items_, so their order matters: culling, shadows and particles read what earlier steps stored.
 * Models and textures are uploaded on first use and kept until the destructor.
 */
#include "platform/gl/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/gl/Gl.h"
#include "platform/gl/GlUtil.h"
#include "platform/gl/Meshes.h"
#include "platform/gl/Shaders.h"
#include "platform/render/FieldWork.h"
#include "platform/render/Model.h"
#include "platform/render/Particles.h"
#include "platform/scene/SceneLoader.h"

namespace furrow {

namespace {

// A view from a position along an orthonormal basis (the game's convention: the
// viewer looks down its +z, and eye space mirrors z as Mat4::view does).
Mat4 view_along(Vec3 position, Vec3 right, Vec3 up, Vec3 forward) {
  Mat4 r;
  r.at(0, 0) = right.x, r.at(0, 1) = right.y, r.at(0, 2) = right.z;
  r.at(1, 0) = up.x, r.at(1, 1) = up.y, r.at(1, 2) = up.z;
  r.at(2, 0) = -forward.x, r.at(2, 1) = -forward.y, r.at(2, 2) = -forward.z;
  // The move to the origin comes first, then the turn into the basis. A point 5 units along
  // `forward` from the position ends at (0, 0, -5).
  return r * Mat4::translation(-position);
}

// Maps x and y from -half..half to -1..1, and eye z from 0 down to -depth to -1..1. With a depth
// of 160, a point at z = -80 gets -80 * -2 / 160 - 1 = 0, the middle of the range.
Mat4 ortho_box(float half, float depth) {
  Mat4 r;
  r.at(0, 0) = 1 / half;
  r.at(1, 1) = 1 / half;
  r.at(2, 2) = -2 / depth;
  r.at(2, 3) = -1;
  return r;
}

// The upper 3x3 of the inverse transpose, for normals under non-uniform scale.
std::array<float, 9> normal_matrix(const Mat4& m) {
  float a = m.at(0, 0), b = m.at(0, 1), c = m.at(0, 2);
  float d = m.at(1, 0), e = m.at(1, 1), f = m.at(1, 2);
  float g = m.at(2, 0), h = m.at(2, 1), i = m.at(2, 2);
  float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  // A shape squashed to nothing along an axis has no inverse; its normals become zero instead of
  // infinite. For a scale of (2, 1, 1) the determinant is 2 and the first entry 1 * 0.5 = 0.5, so
  // normals shrink along the stretched axis.
  float k = std::fabs(det) > 1e-12f ? 1.0f / det : 0.0f;
  // Column-major cofactors over the determinant: the inverse transpose.
  return {(e * i - f * h) * k, (c * h - b * i) * k, (b * f - c * e) * k, (f * g - d * i) * k, (a * i - c * g) * k,
          (c * d - a * f) * k, (d * h - e * g) * k, (b * g - a * h) * k, (a * e - b * d) * k};
}

// Where an object is drawn: bodies between their last two physics steps, and what rides on them with them.
Mat4 object_matrix(const Transform& t) {
  return Mat4::translation(t.drawn_position()) * Mat4::rotation(t.drawn_rotation()) * Mat4::scaling(t.lossy_scale());
}

void set_colour3(int location, Colour c) { glUniform3f(location, c.r, c.g, c.b); }

}  // namespace

// The enabled camera with the greatest depth wins, and among equals the one listed last. Null when
// no camera is enabled, which draw() answers with a plain clear.
const Camera* active_camera(const World& world) {
  const Camera* best = nullptr;
  for (Camera* c : world.find_components<Camera>())
    if (c->active_and_enabled() && (!best || c->depth >= best->depth)) best = c;
  return best;
}

// The OpenGL context that made these objects must still be current here. Zero marks what was never
// made, so this also works after an init() that stopped halfway.
SceneRenderer::~SceneRenderer() {
  for (unsigned p : {program_, depth_program_, sky_program_, particle_program_})
    if (p) glDeleteProgram(p);
  if (particle_vbo_) glDeleteBuffers(1, &particle_vbo_);
  if (particle_vao_) glDeleteVertexArrays(1, &particle_vao_);
  for (std::size_t i = 0; i < vaos_.size(); ++i) {
    if (vbos_[i]) glDeleteBuffers(1, &vbos_[i]);
    if (vaos_[i]) glDeleteVertexArrays(1, &vaos_[i]);
  }
  for (auto& [key, model] : models_)
    for (auto& mesh : model.meshes)
      for (GpuPart& p : mesh.parts) {
        glDeleteBuffers(1, &p.vbo);
        glDeleteBuffers(1, &p.ibo);
        glDeleteVertexArrays(1, &p.vao);
      }
  // textures_ owns these ids. Model parts, shape_looks_ and draw items hold copies of them, so
  // they are deleted here and nowhere else.
  for (auto& [name, tex] : textures_)
    if (tex) glDeleteTextures(1, &tex);
  for (auto& [work, mask] : work_masks_)
    if (mask.texture) glDeleteTextures(1, &mask.texture);
  if (white_) glDeleteTextures(1, &white_);
  if (shadow_map_) glDeleteTextures(1, &shadow_map_);
  if (shadow_fbo_) glDeleteFramebuffers(1, &shadow_fbo_);
  if (sky_vao_) glDeleteVertexArrays(1, &sky_vao_);
  if (scaled_fbo_) glDeleteFramebuffers(1, &scaled_fbo_);
  if (scaled_colour_) glDeleteRenderbuffers(1, &scaled_colour_);
  if (scaled_depth_) glDeleteRenderbuffers(1, &scaled_depth_);
}

// Binds the offscreen target for a reduced render scale and leaves it bound, even on false. The
// objects are made at the first call, and their storage is set anew when the size changes, so a
// steady size costs a bind and a check.
bool SceneRenderer::bind_scaled_target(int w, int h) {
  if (!scaled_fbo_ || w != scaled_w_ || h != scaled_h_) {
    if (!scaled_fbo_) {
      glGenFramebuffers(1, &scaled_fbo_);
      glGenRenderbuffers(1, &scaled_colour_);
      glGenRenderbuffers(1, &scaled_depth_);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, scaled_colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, scaled_depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, scaled_fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scaled_colour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, scaled_depth_);
    scaled_w_ = w, scaled_h_ = h;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, scaled_fbo_);
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// On failure `why` says what went wrong and the renderer must not draw. What was made up to then
// stays for the destructor.
bool SceneRenderer::init(std::string& why) {
  auto build = [&](const char* vs, const char* fs, const char* label) {
    unsigned p = build_program(shader_text(vs, false).c_str(), shader_text(fs, false).c_str(), why);
    if (!p) why = std::string(label) + ": " + why;
    return p;
  };
  program_ = build("scene.vert", "scene.frag", "scene shader");
  // Each program is built only if the one before it was, so `why` keeps the first failure, and a
  // particle program that isn't zero proves that all four exist.
  depth_program_ = program_ ? build("depth.vert", "depth.frag", "shadow shader") : 0;
  sky_program_ = depth_program_ ? build("sky.vert", "sky.frag", "sky shader") : 0;
  particle_program_ = sky_program_ ? build("particle.vert", "particle.frag", "particle shader") : 0;
  if (!particle_program_) return false;
  auto ploc = [&](const char* name) { return glGetUniformLocation(particle_program_, name); };
  // The values fill the struct by position, so a uniform added here must sit where its field is
  // declared. The same holds for u_ and sky_u_ below.
  particle_u_ = {ploc("u_view_proj"), ploc("u_colour"), ploc("u_eye"), ploc("u_fog_colour"), ploc("u_fog_density")};
  glGenVertexArrays(1, &particle_vao_);
  glGenBuffers(1, &particle_vbo_);
  glBindVertexArray(particle_vao_);
  glBindBuffer(GL_ARRAY_BUFFER, particle_vbo_);
  glEnableVertexAttribArray(0);
  // Six floats a vertex, as draw_particles() writes them: the position, then the corner's two
  // signs and the fade.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), gl_offset(3 * sizeof(float)));
  glBindVertexArray(0);
  auto loc = [&](const char* name) { return glGetUniformLocation(program_, name); };
  u_ = {loc("u_view_proj"),     loc("u_model"),         loc("u_normal_matrix"), loc("u_light_view_proj"),
        loc("u_colour"),        loc("u_texture"),       loc("u_shadow"),        loc("u_world_uv"),
        loc("u_shadow_texel"),  loc("u_eye"),           loc("u_sun_dir"),       loc("u_sun_colour"),
        loc("u_sky_colour"),    loc("u_bounce_colour"), loc("u_fog_colour"),    loc("u_fog_density"),
        loc("u_mask_on"),       loc("u_mask"),          loc("u_worked"),        loc("u_mask_from_world"),
        loc("u_worked_colour"), loc("u_shape_uv")};
  u_light_mvp_ = glGetUniformLocation(depth_program_, "u_light_mvp");
  auto sky = [&](const char* name) { return glGetUniformLocation(sky_program_, name); };
  sky_u_ = {sky("u_cam_right"),  sky("u_cam_up"),  sky("u_cam_forward"), sky("u_sun_dir"),
            sky("u_sun_colour"), sky("u_horizon"), sky("u_zenith"),      sky("u_clouds")};
  // The slot number is the MeshKind's number; collect_one() and the ground look shapes up by that
  // same cast.
  for (std::size_t i = 0; i < vaos_.size(); ++i) {
    MeshData mesh = build_mesh(static_cast<MeshKind>(i));
    glGenVertexArrays(1, &vaos_[i]);
    glGenBuffers(1, &vbos_[i]);
    glBindVertexArray(vaos_[i]);
    glBindBuffer(GL_ARRAY_BUFFER, vbos_[i]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(float)), mesh.vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), gl_offset(3 * sizeof(float)));
    // The built-in shapes have no texture coordinates: they take them from the world.
    glDisableVertexAttribArray(2);
    counts_[i] = mesh.vertex_count();
  }
  // A vertex array without attributes: the core profile refuses to draw with none bound, though
  // the sky's three vertices come from no buffer.
  glGenVertexArrays(1, &sky_vao_);
  glBindVertexArray(0);
  // One white pixel, bound wherever a shape has no texture or its file could not be used, so that
  // the shader has something to sample.
  const unsigned char white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // The sun's shadow map: a depth texture compared in the sampler, filtered, so
  // that each tap is already a blend of four texels.
  glGenTextures(1, &shadow_map_);
  glBindTexture(GL_TEXTURE_2D, shadow_map_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadow_size_, shadow_size_, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  // The map has a single level, so the filter must not ask for mipmaps; with the default one the
  // texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadow_fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_map_, 0);
  // This framebuffer has depth alone, so OpenGL is told that no colour is written or read.
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  // Asked while the shadow framebuffer is still bound, since the check is about the bound one.
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  if (!complete) {
    why = "no framebuffer for the shadow map";
    return false;
  }
  return true;
}

// Gives the texture of a content name, loading it the first time. Zero means no texture, for an
// empty name or a failed load, and callers then bind white_.
unsigned SceneRenderer::texture(const std::string& name) {
  if (name.empty()) return 0;
  if (auto it = textures_.find(name); it != textures_.end()) return it->second;
  std::string why;
  Picture pic;
  unsigned tex =
      read_content_png(name, pic, why) ? make_mipmapped_texture(pic.width, pic.height, pic.rgba.data(), true) : 0;
  if (!tex) log_error("RENDER", "[" + name.substr(0, 200) + "] can't be used as a texture: " + why);
  // Failures are kept too, as 0: a broken file is read and logged once, not in each frame.
  textures_.emplace(name, tex);
  return tex;
}

// Uploads a model the first time it is asked for and finds it by its address after that. Changes
// to a model's vertices after the upload do not show.
const SceneRenderer::GpuModel& SceneRenderer::gpu_model(const std::shared_ptr<const ModelData>& model) {
  if (auto it = models_.find(model.get()); it != models_.end()) return it->second;
  GpuModel g;
  g.data = model;
  for (const ModelMesh& mesh : model->meshes) {
    GpuMesh& gm = g.meshes.emplace_back();
    for (const ModelPart& p : mesh.parts) {
      // The radius reaches from the mesh's own origin, not its middle, to the farthest vertex of
      // its parts: a vertex at (3, 4, 0) makes it at least 5. Culling places the sphere at that
      // origin.
      for (const ModelVertex& v : p.vertices)
        gm.radius = std::max(gm.radius, std::sqrt(v.position[0] * v.position[0] + v.position[1] * v.position[1] +
                                                  v.position[2] * v.position[2]));
      GpuPart gp;
      gp.colour = p.colour;
      gp.paint = p.paint;
      gp.texture = texture(p.texture);
      gp.count = static_cast<int>(p.indices.size());
      glGenVertexArrays(1, &gp.vao);
      glGenBuffers(1, &gp.vbo);
      glGenBuffers(1, &gp.ibo);
      glBindVertexArray(gp.vao);
      glBindBuffer(GL_ARRAY_BUFFER, gp.vbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(p.vertices.size() * sizeof(ModelVertex)), p.vertices.data(),
                   GL_STATIC_DRAW);
      // The vertex array remembers the index buffer bound while it is bound itself, so this must
      // come after glBindVertexArray; draw_item() then binds the vertex array alone.
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gp.ibo);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(p.indices.size() * sizeof(std::uint32_t)),
                   p.indices.data(), GL_STATIC_DRAW);
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ModelVertex), gl_offset(offsetof(ModelVertex, position)));
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(ModelVertex), gl_offset(offsetof(ModelVertex, normal)));
      glEnableVertexAttribArray(2);
      glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(ModelVertex), gl_offset(offsetof(ModelVertex, uv)));
      gm.parts.push_back(gp);
    }
  }
  glBindVertexArray(0);
  // Draw items point straight at the parts in this map, so an entry's part lists must not change
  // once it is in.
  return models_.emplace(model.get(), std::move(g)).first->second;
}

// Adds what one renderer shows to items_. A renderer with model data gives an item for each part
// of its active nodes; one whose model name is set but has no data gives nothing; the others give
// one built-in shape.
void SceneRenderer::collect_one(const Renderer& r) {
  if (!r.active_and_enabled()) return;
  const Transform& t = r.object().transform();
  if (const ModelData* data = r.model_data().get()) {
    // The node objects were made with the renderer; it keeps the model alive.
    const GpuModel* g = nullptr;
    // Looked up by address here and uploaded further down, at the first node that really shows a
    // mesh, so a fully hidden model costs no memory on the card.
    if (auto it = models_.find(data); it != models_.end()) g = &it->second;
    const std::vector<ObjectRef>& nodes = r.model_nodes();
    // Objects and model nodes pair up by index, and the loop stops at the shorter list. A negative
    // mesh marks a node that draws nothing itself.
    for (std::size_t i = 0; i < nodes.size() && i < data->nodes.size(); ++i) {
      int mesh = data->nodes[i].mesh;
      SceneObject* o = nodes[i].get();
      if (mesh < 0 || !o || !o->active_in_hierarchy()) continue;
      if (!g) g = &gpu_model(r.model_data());
      const Transform& nt = o->transform();
      const GpuMesh& gm = g->meshes[static_cast<std::size_t>(mesh)];
      Vec3 s = nt.lossy_scale();
      Mat4 m = object_matrix(nt);
      Vec3 centre = m.transform_point({0, 0, 0});
      // The largest scale of the three axes is used, so the sphere still holds the mesh when it is
      // stretched: a radius of 2 under a scale of (1, 3, 1) becomes 6.
      float radius = gm.radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
      for (const GpuPart& p : gm.parts) {
        // The renderer's paint replaces the colour of paintable parts when its alpha is above
        // zero. The part's own alpha stays, and with it the choice between the opaque and the
        // blended pass.
        Colour c = p.paint && r.paint.a > 0 ? Colour{r.paint.r, r.paint.g, r.paint.b, p.colour.a} : p.colour;
        // The shape is -1 because the part is drawn instead, and the 0 after the radius is the
        // distance, which collect() fills in.
        items_.push_back({m, &p, -1, c, p.texture ? p.texture : white_, false, {}, centre, radius, 0, true, nullptr});
      }
    }
    return;
  }
  if (!r.model.empty()) return;  // a model that could not be read (logged when loaded)
  unsigned tex = white_;
  if (!r.texture.empty()) {
    // Remembers the texture each renderer used last, so that the name is looked up again only when
    // it changes. Comparing names also covers a new renderer that comes to lie at an old one's
    // address.
    ShapeLook& look = shape_looks_[&r];
    if (look.name != r.texture) look = {r.texture, texture(r.texture)};
    if (look.texture) tex = look.texture;
  }
  // Read from the right: the unit shape gets its size, then its offset, both in the object's own
  // axes, and then the object's transform.
  Mat4 model = object_matrix(t) * Mat4::translation(r.offset) * Mat4::scaling(r.size);
  auto shape = static_cast<int>(r.mesh);
  if (shape < 0 || shape >= static_cast<int>(vaos_.size())) shape = 0;
  // The unit shapes fit in a sphere of radius 0.87 (a cube's corner); a plane in 0.71.
  Vec3 centre = model.transform_point({0, 0, 0});
  float radius = 0;
  // Half the sum of the three axis lengths is never less than the distance to a box's corner. For
  // a unit cube it gives 1.5 where 0.87 would do, so culling errs towards drawing.
  for (Vec3 axis : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}})
    radius += (model.transform_point(axis) - centre).length() * 0.5f;
  // Roads, yards and field patches lie flat: their shadows would fall on themselves.
  float height = std::fabs(model.at(1, 0)) + std::fabs(model.at(1, 1)) + std::fabs(model.at(1, 2));
  Vec3 shape_uv{};
  // Sides of 4 (x) and 30 (z) with a texture_along of 5 give {1, 0, 6}: the length runs along z
  // and repeats 30 / 5 = 6 times. Left at zero, shape_uv goes with the world coordinates chosen
  // below.
  if (r.texture_along > 0) {
    // The length runs along the shape's longer side; it repeats once every texture_along metres of it.
    Vec3 s = scale_by(t.lossy_scale(), r.size);
    bool along_x = std::fabs(s.x) > std::fabs(s.z);
    shape_uv = {1, along_x ? 1.0f : 0.0f, std::fabs(along_x ? s.x : s.z) / r.texture_along};
  }
  // `height` is how tall the shape's unit box stands in the world, turned or not: a level slab 0.2
  // thick is flat. Flat shapes cast no shadow, and over_ground() looks for them through the `flat`
  // pointer.
  bool flat = height <= 0.25f;
  items_.push_back({model, nullptr, shape, r.colour, tex, r.texture_along <= 0, shape_uv, centre, radius, 0, !flat,
                    r.object().get_component<FieldWork>(), flat ? &r : nullptr});
}

// Rebuilds items_ for this frame and sorts it from near to far. eye_ must already be set, and the
// see-through pass walks the same list backwards.
void SceneRenderer::collect(const World& world) {
  items_.clear();
  for (MeshRenderer* r : world.find_components<MeshRenderer>()) collect_one(*r);
  for (SkinnedMeshRenderer* r : world.find_components<SkinnedMeshRenderer>()) collect_one(*r);
  // The distance is kept squared: the order is the same without the root.
  for (Item& item : items_) {
    Vec3 d = item.centre - eye_;
    item.distance = dot(d, d);
  }
  // Near things first: the depth test then spares the far ones' pixels.
  std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) { return a.distance < b.distance; });
}

void SceneRenderer::update_work_masks(const World& world) {
  for (FieldWork* w : world.find_components<FieldWork>()) {
    if (!w->active_and_enabled()) continue;
    // Called before the mask and its version are read, so that what it changes is uploaded in this
    // same frame.
    w->paint();
    if (w->mask().empty()) continue;  // nothing worked yet: the field as it lies
    WorkMask& m = work_masks_[w];
    // A new entry has no texture yet, so it is uploaded whatever its version says.
    if (m.version == w->version() && m.texture) continue;
    if (!m.texture) glGenTextures(1, &m.texture);
    glBindTexture(GL_TEXTURE_2D, m.texture);
    // Rows are one byte a pixel without padding. With the default alignment of 4, a row of 130
    // would be read as 132 and the mask would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w->resolution, w->resolution, 0, GL_RED, GL_UNSIGNED_BYTE, w->mask().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    m.version = w->version();
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

// Finds the highest flat shape over whose footprint the emitter stands, then asks the emitter
// whether that ground suits it. Height above the shape is not looked at, and with no flat shape
// below the answer is false. It reads items_, so collect() must have run in this frame.
bool SceneRenderer::over_ground(const ParticleEmitter& e) const {
  Vec3 at = e.transform().position();
  const Item* top = nullptr;
  for (const Item& item : items_) {
    if (!item.flat) continue;
    float dx = item.centre.x - at.x, dz = item.centre.z - at.z;
    // The bounding circle throws out far shapes cheaply, before the turn into the shape's own
    // axes.
    if (dx * dx + dz * dz > item.radius * item.radius) continue;
    if (top && item.centre.y <= top->centre.y) continue;
    // Inside the shape's footprint: its unit square, in the shape's own axes.
    Vec3 p = item.flat->transform().to_local(at) - item.flat->offset;
    Vec3 s = item.flat->size;
    if (std::fabs(p.x) <= std::fabs(s.x) * 0.5f && std::fabs(p.z) <= std::fabs(s.z) * 0.5f) top = &item;
  }
  return top && e.emits_over(top->flat->texture, top->work != nullptr);
}

// Moves the particles on and draws them as squares that face the camera along `right` and `up`.
// draw() calls it with blending on and depth writes off, so particles hide behind solid things but
// not behind each other.
void SceneRenderer::draw_particles(const World& world, Vec3 right, Vec3 up) {
  emitters_.clear();
  world.for_each_object([&](SceneObject& o) {
    if (!o.active_in_hierarchy()) return;
    for (const auto& b : o.components())
      if (auto* e = dynamic_cast<ParticleEmitter*>(b.get())) emitters_.push_back(e);
  });
  glUseProgram(particle_program_);
  glUniformMatrix4fv(particle_u_.view_proj, 1, GL_FALSE, view_proj_.m.data());
  glUniform3f(particle_u_.eye, eye_.x, eye_.y, eye_.z);
  set_colour3(particle_u_.fog_colour, light.horizon);
  glUniform1f(particle_u_.fog_density, light.fog_density);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(particle_vao_);
  glBindBuffer(GL_ARRAY_BUFFER, particle_vbo_);
  for (ParticleEmitter* e : emitters_) {
    // Runs before the culling below, so that particles out of view move on as well.
    if (advance_) e->simulate(world.time().delta, e->on_ground.empty() || over_ground(*e));
    if (e->live_count() == 0) continue;
    particle_vertices_.clear();
    for (const Particle& p : e->particles()) {
      // Dead particles are skipped before their life divides the age below. The radius takes the
      // size at the end of life, so a growing particle is not dropped too early.
      if (p.life <= 0 || !in_view(p.position, e->size + e->grow * p.life)) continue;
      // With a size of 0.4, a growth of 0.6 and an age of 1 in a life of 2, half the side is 0.5 *
      // (0.4 + 0.6) = 0.5 and the fade is 1 - 1 / 2 = 0.5.
      float half = 0.5f * (e->size + e->grow * p.age);
      float fade = 1.0f - p.age / p.life;
      Vec3 rx = right * half, uy = up * half;
      const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
      for (const auto& c : corners) {
        Vec3 v = p.position + rx * c[0] + uy * c[1];
        particle_vertices_.insert(particle_vertices_.end(), {v.x, v.y, v.z, c[0], c[1], fade});
      }
    }
    if (particle_vertices_.empty()) continue;
    glUniform4f(particle_u_.colour, e->colour.r, e->colour.g, e->colour.b, e->colour.a);
    // The buffer is filled anew for each emitter, which lets the driver hand out fresh storage
    // instead of waiting for the draw before.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particle_vertices_.size() * sizeof(float)),
                 particle_vertices_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(particle_vertices_.size() / 6));
  }
  glBindVertexArray(0);
  glUseProgram(program_);
}

// Tests a bounding sphere against the camera that draw() has stored. It may say yes to something
// just outside, which costs a draw call.
bool SceneRenderer::in_view(Vec3 centre, float radius) const {
  Vec3 p = view_.transform_point(centre);
  float depth = -p.z;  // eye space looks down -z
  if (depth < -radius || depth > far_ + radius) return false;
  // The sphere against the four side planes, with room for the planes' slant.
  float margin = radius * 1.5f;
  return std::fabs(p.x) <= depth * tan_half_ * aspect_ + margin && std::fabs(p.y) <= depth * tan_half_ + margin;
}

// Fills the shadow map from the sun's side and stores light_view_proj_, which the scene shader
// needs later to look shadows up. It leaves its own framebuffer and viewport set, so draw() must
// set both again.
void SceneRenderer::shadow_pass(Vec3 focus) {
  Vec3 towards = light.sun_towards.normalized();
  Vec3 forward = -towards;
  Vec3 right = cross(Vec3{0, 1, 0}, forward).normalized();
  Vec3 up = cross(forward, right);
  // Whole texels of the map: the shadow's edge does not crawl as the camera moves.
  float texel = 2 * light.shadow_extent / static_cast<float>(shadow_size_);
  float sx = std::floor(dot(focus, right) / texel) * texel, sy = std::floor(dot(focus, up) / texel) * texel;
  float depth = 4 * light.shadow_extent;
  Vec3 centre = right * sx + up * sy + forward * dot(focus, forward);
  // The view starts half the depth before the centre, so the focus lies in the middle of the range
  // and things between it and the sun still cast.
  light_view_proj_ =
      ortho_box(light.shadow_extent, depth) * view_along(centre - forward * (depth / 2), right, up, forward);
  glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
  glViewport(0, 0, shadow_size_, shadow_size_);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);  // thin parts (glass, boards) cast from both sides
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depth a little away from the sun, so that lit faces do not shadow themselves
  // through rounding.
  glPolygonOffset(1.5f, 2.0f);
  glUseProgram(depth_program_);
  // There is no in_view() test here: a thing outside the picture can throw its shadow into it. The
  // test against the map's sides takes its place.
  for (const Item& item : items_) {
    if (item.colour.a < 0.5f || !item.casts) continue;  // see-through and flat things cast no shadow
    Vec3 off = item.centre - centre;
    float across = std::max(std::fabs(dot(off, right)), std::fabs(dot(off, up)));
    if (across > light.shadow_extent + item.radius) continue;  // casts outside the map
    Mat4 mvp = light_view_proj_ * item.model;
    glUniformMatrix4fv(u_light_mvp_, 1, GL_FALSE, mvp.m.data());
    if (item.part) {
      glBindVertexArray(item.part->vao);
      glDrawElements(GL_TRIANGLES, item.part->count, GL_UNSIGNED_INT, nullptr);
    } else {
      glBindVertexArray(vaos_[static_cast<std::size_t>(item.shape)]);
      glDrawArrays(GL_TRIANGLES, 0, counts_[static_cast<std::size_t>(item.shape)]);
    }
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
}

// Draws one item with program_ in use and texture unit 0 active, and leaves both so. It sets the
// uniforms that differ between items; those of the view and the light come from draw().
void SceneRenderer::draw_item(const Item& item) {
  glUniformMatrix4fv(u_.model, 1, GL_FALSE, item.model.m.data());
  std::array<float, 9> nm = normal_matrix(item.model);
  glUniformMatrix3fv(u_.normal_matrix, 1, GL_FALSE, nm.data());
  glUniform4f(u_.colour, item.colour.r, item.colour.g, item.colour.b, item.colour.a);
  glUniform1f(u_.world_uv, item.world_uv ? 2.0f : 0.0f);
  glUniform3f(u_.shape_uv, item.shape_uv.x, item.shape_uv.y, item.shape_uv.z);
  if (item.work) {
    auto it = work_masks_.find(item.work);
    // Asked for while unit 0 is active: if loading binds a texture there, the item's own is bound
    // again below.
    unsigned worked = texture(item.work->worked_texture);
    // A field with nothing worked yet has no entry in work_masks_, so the mask stays off and
    // white_ fills its unit.
    glUniform1f(u_.mask_on, it != work_masks_.end() ? 1.0f : 0.0f);
    Mat4 m = item.work->mask_from_world();
    glUniformMatrix4fv(u_.mask_from_world, 1, GL_FALSE, m.m.data());
    const Colour& c = item.work->worked_colour;
    glUniform4f(u_.worked_colour, c.r, c.g, c.b, c.a);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, it != work_masks_.end() ? it->second.texture : white_);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, worked ? worked : white_);
    glActiveTexture(GL_TEXTURE0);
  }
  glBindTexture(GL_TEXTURE_2D, item.texture);
  if (item.part) {
    glBindVertexArray(item.part->vao);
    glDrawElements(GL_TRIANGLES, item.part->count, GL_UNSIGNED_INT, nullptr);
  } else {
    glBindVertexArray(vaos_[static_cast<std::size_t>(item.shape)]);
    // The built-in shapes have no array for attribute 2, so the shader reads this constant
    // instead.
    glVertexAttrib2f(2, 0, 0);
    glDrawArrays(GL_TRIANGLES, 0, counts_[static_cast<std::size_t>(item.shape)]);
  }
  // Items without work do not touch this uniform, nor does the ground, so it must be off again
  // before them.
  if (item.work) glUniform1f(u_.mask_on, 0.0f);
  ++drawn_;
}

void SceneRenderer::draw(const World& world, int target_width, int target_height) {
  drawn_ = 0;
  GLint target = 0;
  // The caller may draw into a framebuffer of its own. It is remembered because the shadow pass
  // and the scaled target bind others.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
  int width = target_width, height = target_height;
  bool scaled = false;
  // From 0.999 up and from 0.05 down the scale is ignored and the frame drawn at full size. A
  // width of 1281 at 0.5 gives 640.5, rounded to 641, and a side never falls below 1.
  if (render_scale < 0.999f && render_scale > 0.05f && width > 0 && height > 0) {
    width = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * render_scale)));
    height = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * render_scale)));
    scaled = true;
  }
  const Camera* cam = active_camera(world);
  // Nothing has been bound yet, so this clears the caller's target.
  if (!cam || width <= 0 || height <= 0) {
    glViewport(0, 0, target_width, target_height);
    glClearColor(light.horizon.r, light.horizon.g, light.horizon.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  const Transform& ct = cam->object().transform();
  eye_ = ct.position();
  Quat q = ct.rotation();
  float aspect = static_cast<float>(width) / static_cast<float>(height);
  view_ = Mat4::view(eye_, q);
  view_proj_ = Mat4::perspective(cam->field_of_view, aspect, cam->near_plane, cam->far_plane) * view_;
  tan_half_ = std::tan(cam->field_of_view * kDegToRad * 0.5f);
  aspect_ = aspect;
  far_ = cam->far_plane;
  // A screenshot draws the frame a second time: particles advance once per frame.
  advance_ = world.time().frame != advanced_frame_;
  advanced_frame_ = world.time().frame;
  // The masks are brought up to date before any item samples them. collect() comes after eye_ is
  // set and before the shadow pass, which reads its list.
  update_work_masks(world);
  collect(world);
  // The ground: a wide plane just below zero that follows the camera, so that floors drawn at zero win.
  Mat4 ground_model = Mat4::translation({eye_.x, -0.02f, eye_.z}) * Mat4::scaling({2000, 1, 2000});
  Vec3 look = q.forward();
  // The shadow covers the ground where the camera looks, a little ahead of it.
  Vec3 focus = eye_ + look * (light.shadow_extent * 0.5f);
  // With an extent of 40 the centre goes 20 units along the look and then down to ground height.
  // When the camera looks straight down, it lies right below the camera.
  focus.y = 0;
  shadow_pass(focus);

  // Without scaling, or when the scaled target is not complete, the frame goes to the caller's
  // framebuffer at full size. The bind is needed in both cases, since the shadow framebuffer or
  // the failed target is still bound.
  if (!scaled || !bind_scaled_target(width, height)) {
    scaled = false;
    width = target_width, height = target_height;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
  }
  glViewport(0, 0, width, height);
  // Colour is not cleared, because shapes, ground and sky paint over the whole picture. The clear
  // needs depth writes on, as the shadow pass left them.
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  // Lets a pixel at exactly the cleared depth of 1 pass, which GL_LESS would turn away.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  // The mirrored view turns the shapes' counter-clockwise faces clockwise on screen.
  glFrontFace(GL_CW);
  Vec3 sun = light.sun_towards.normalized();
  glUseProgram(program_);
  glUniformMatrix4fv(u_.view_proj, 1, GL_FALSE, view_proj_.m.data());
  glUniformMatrix4fv(u_.light_view_proj, 1, GL_FALSE, light_view_proj_.m.data());
  glUniform3f(u_.eye, eye_.x, eye_.y, eye_.z);
  glUniform3f(u_.sun_dir, sun.x, sun.y, sun.z);
  set_colour3(u_.sun_colour, light.sun);
  set_colour3(u_.sky, light.sky);
  set_colour3(u_.bounce, light.bounce);
  set_colour3(u_.fog_colour, light.horizon);
  glUniform1f(u_.fog_density, light.fog_density);
  glUniform2f(u_.shadow_texel, 1.0f / static_cast<float>(shadow_size_), 1.0f / static_cast<float>(shadow_size_));
  // The numbers are texture units: 0 the item's own texture, 1 the shadow map, 2 the work mask, 3
  // the worked ground. draw_item() binds to the same units.
  glUniform1i(u_.texture, 0);
  glUniform1i(u_.shadow, 1);
  glUniform1i(u_.mask, 2);
  glUniform1i(u_.worked, 3);
  glUniform1f(u_.mask_on, 0.0f);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadow_map_);
  // Unit 0 is made active again, as draw_item() binds the item's texture without choosing a unit.
  glActiveTexture(GL_TEXTURE0);
  // Opaque things near to far, then the ground under them, then the see-through ones
  // and last the sky where nothing was drawn: each pixel is shaded about once.
  for (const Item& item : items_)
    if (item.colour.a >= 0.999f && in_view(item.centre, item.radius)) draw_item(item);
  unsigned grass = texture(ground_texture);
  // The ground sets each per-item uniform itself, or it would keep the values of the last item
  // drawn.
  glUniform1f(u_.world_uv, ground_tile);
  glUniform3f(u_.shape_uv, 0, 0, 0);
  glUniformMatrix4fv(u_.model, 1, GL_FALSE, ground_model.m.data());
  std::array<float, 9> ground_normals = normal_matrix(ground_model);
  glUniformMatrix3fv(u_.normal_matrix, 1, GL_FALSE, ground_normals.data());
  glUniform4f(u_.colour, ground.r, ground.g, ground.b, 1);
  glBindTexture(GL_TEXTURE_2D, grass ? grass : white_);
  glBindVertexArray(vaos_[static_cast<std::size_t>(MeshKind::Plane)]);
  glVertexAttrib2f(2, 0, 0);
  glDrawArrays(GL_TRIANGLES, 0, counts_[static_cast<std::size_t>(MeshKind::Plane)]);

  // The sky is tested against the depth but does not write it, so what is drawn after it is tested
  // against the solid things alone.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glUseProgram(sky_program_);
  // The axes are stretched to the edges of the view, so that forward plus or minus each reaches
  // the picture's corners. At 60 degrees and 16:9, `up` has a length of 0.577 and `right` 1.026.
  Vec3 right = q.right() * (tan_half_ * aspect), up = q.up() * tan_half_;
  glUniform3f(sky_u_.right, right.x, right.y, right.z);
  glUniform3f(sky_u_.up, up.x, up.y, up.z);
  glUniform3f(sky_u_.forward, look.x, look.y, look.z);
  glUniform3f(sky_u_.sun_dir, sun.x, sun.y, sun.z);
  set_colour3(sky_u_.sun_colour, light.sun);
  set_colour3(sky_u_.horizon, light.horizon);
  set_colour3(sky_u_.zenith, light.zenith);
  glUniform1i(sky_u_.clouds, 0);
  unsigned clouds = texture(cloud_texture);
  glBindTexture(GL_TEXTURE_2D, clouds ? clouds : white_);
  glBindVertexArray(sky_vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);

  // A program keeps its uniforms while another is in use, so the view and light values set above
  // still hold.
  glUseProgram(program_);
  glEnable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // See-through things are tested against solid ones but write no depth, or a near pane would cut
  // away what is blended after it.
  glDepthMask(GL_FALSE);
  for (auto it = items_.rbegin(); it != items_.rend(); ++it)  // far to near
    if (it->colour.a < 0.999f && in_view(it->centre, it->radius)) draw_item(*it);
  draw_particles(world, q.right(), q.up());
  // Depth writes must be on again before the next frame, since a depth clear obeys this mask too.
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
  // Stretches the small picture over the caller's whole target. Only colour is copied, as linear
  // filtering is not allowed for depth.
  if (scaled) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scaled_fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(target));
    glBlitFramebuffer(0, 0, width, height, 0, 0, target_width, target_height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    // The blit used separate read and draw bindings; this puts both back on the caller's
    // framebuffer for what is drawn next.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    glViewport(0, 0, target_width, target_height);
  }
}

}  // namespace furrow
