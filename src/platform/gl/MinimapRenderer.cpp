#include "platform/gl/MinimapRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/gl/Gl.h"
#include "platform/gl/GlUtil.h"
#include "platform/gl/Shaders.h"
#include "platform/minimap/Minimap.h"

namespace furrow {

namespace {

constexpr int kDiscSides = 32;
constexpr float kRim = 3;          // pixels of dark rim round the map
constexpr float kSpotSize = 13;    // a marker's disc
constexpr float kPlayerSize = 20;  // the player's arrow
const Colour kRimColour{0.06f, 0.07f, 0.06f, 0.9f};

// A white sprite with a dark outline (so that it reads on any ground), tinted when drawn:
// `inside` gives each pixel's distance inside the shape, in pixels of a 32-pixel square.
template <class F>
std::shared_ptr<const Picture> sprite(F inside) {
  auto p = std::make_shared<Picture>();
  p->width = p->height = 32;
  p->rgba.resize(32 * 32 * 4);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      float d = inside(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      float light = std::clamp(d - 2.5f, 0.0f, 1.0f), alpha = std::clamp(d + 0.5f, 0.0f, 1.0f);
      std::uint8_t* c = &p->rgba[static_cast<std::size_t>(y * 32 + x) * 4];
      c[0] = c[1] = c[2] = static_cast<std::uint8_t>(25.0f + 230.0f * light);
      c[3] = static_cast<std::uint8_t>(255.0f * alpha);
    }
  return p;
}

// Distance inside the triangle (a, b, c), negative outside.
float inside_triangle(float x, float y, const float (&v)[3][2]) {
  float d = 1e9f;
  for (int i = 0; i < 3; ++i) {
    const float* a = v[i];
    const float* b = v[(i + 1) % 3];
    float ex = b[0] - a[0], ey = b[1] - a[1], len = std::sqrt(ex * ex + ey * ey);
    d = std::min(d, ((x - a[0]) * -ey + (y - a[1]) * ex) / len);
  }
  return d;
}

}  // namespace

MinimapRenderer::~MinimapRenderer() {
  if (texture_) glDeleteTextures(1, &texture_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
}

bool MinimapRenderer::init() {
  if (tried_) return program_ != 0;
  tried_ = true;
  std::string why;
  program_ = build_program(shader_text("minimap.vert", false).c_str(), shader_text("minimap.frag", false).c_str(), why);
  if (!program_) {
    log_error("RENDER", "the minimap's shaders do not build: " + why);
    return false;
  }
  u_ = {glGetUniformLocation(program_, "u_screen"),  glGetUniformLocation(program_, "u_centre"),
        glGetUniformLocation(program_, "u_radius"),  glGetUniformLocation(program_, "u_inner"),
        glGetUniformLocation(program_, "u_heading"), glGetUniformLocation(program_, "u_offset"),
        glGetUniformLocation(program_, "u_scale"),   glGetUniformLocation(program_, "u_ground"),
        glGetUniformLocation(program_, "u_rim"),     glGetUniformLocation(program_, "u_plan")};
  // A fan round the disc, just outside it: a square would shade a fifth more pixels, all thrown away.
  std::array<float, 2 * (kDiscSides + 2)> corners{};
  const float out = 1.0f / std::cos(3.14159265f / kDiscSides);
  for (int i = 0; i <= kDiscSides; ++i) {
    float a = 2.0f * 3.14159265f * static_cast<float>(i) / kDiscSides;
    corners[static_cast<std::size_t>(2 * i + 2)] = std::cos(a) * out;
    corners[static_cast<std::size_t>(2 * i + 3)] = std::sin(a) * out;
  }
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), gl_offset(0));
  glBindVertexArray(0);
  dot_ = sprite([](float x, float y) { return 15.0f - std::hypot(x - 16, y - 16); });
  // Pointing up: the map turns so that the player always faces the top of the screen.
  arrow_ = sprite([](float x, float y) {
    const float v[3][2] = {{16, 1}, {29, 30}, {3, 30}};
    return inside_triangle(x, y, v);
  });
  return true;
}

Colour MinimapRenderer::texture_colour(const std::string& name) {
  if (auto it = texture_colours_.find(name); it != texture_colours_.end()) return it->second;
  // A texture that can't be read leaves its shapes in their own colour; the scene renderer logs it.
  Colour mean{1, 1, 1, 1};
  Picture pic;
  std::string why;
  if (read_content_png(name, pic, why) && !pic.rgba.empty()) {
    double sum[3] = {0, 0, 0};
    for (std::size_t i = 0; i < pic.rgba.size(); i += 4)
      for (std::size_t k = 0; k < 3; ++k) sum[k] += pic.rgba[i + k];
    double n = static_cast<double>(pic.rgba.size() / 4) * 255.0;
    mean = {static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n), static_cast<float>(sum[2] / n), 1};
  }
  texture_colours_.emplace(name, mean);
  return mean;
}

void MinimapRenderer::draw(const World& world, const MinimapController& map, UiRenderer& ui, Rect frame, int width,
                           int height, Colour ground, const std::string& ground_texture) {
  if (!minimap_view(world, map, view_) || !init()) return;
  if (!(painted_for_ == ObjectRef(&map.object())) || !texture_) {
    // A new level: its plan is painted once, around where the player starts.
    MinimapPlanLook look;
    look.texture_colour = [this](const std::string& name) { return texture_colour(name); };
    Colour grass = ground_texture.empty() ? Colour{} : texture_colour(ground_texture);
    look.ground = {ground.r * grass.r, ground.g * grass.g, ground.b * grass.b, 1};
    plan_ = paint_minimap_plan(world, view_.centre, look);
    if (texture_) glDeleteTextures(1, &texture_);
    texture_ = make_mipmapped_texture(plan_.side, plan_.side, plan_.rgba.data(), false);
    plan_.rgba.clear();
    plan_.rgba.shrink_to_fit();
    painted_for_ = ObjectRef(&map.object());
    ++plans_painted_;
  }
  float radius = std::min(frame.width, frame.height) / 2, inner = radius - kRim;
  float cx = frame.x + frame.width / 2, cy = frame.y + frame.height / 2;
  float span = plan_.metres_per_pixel * static_cast<float>(plan_.side);
  glUseProgram(program_);
  glUniform2f(u_.screen, static_cast<float>(width), static_cast<float>(height));
  glUniform2f(u_.centre, cx, cy);
  glUniform1f(u_.radius, radius);
  glUniform1f(u_.inner, inner);
  glUniform2f(u_.heading, view_.forward_x, view_.forward_z);
  glUniform2f(u_.offset, (view_.centre.x - plan_.centre.x) / span, -(view_.centre.z - plan_.centre.z) / span);
  glUniform1f(u_.scale, view_.radius / span);
  glUniform3f(u_.ground, plan_.ground.r, plan_.ground.g, plan_.ground.b);
  glUniform4f(u_.rim, kRimColour.r, kRimColour.g, kRimColour.b, kRimColour.a);
  glUniform1i(u_.plan, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLE_FAN, 0, kDiscSides + 2);
  glBindVertexArray(0);
  // The markers go on top through the user interface's drawing, whose state the map changed.
  ui.begin(width, height);
  float reach = inner - kSpotSize / 2;
  float nx = 0, ny = 0;
  view_.place(view_.centre.x, view_.centre.z + view_.radius, nx, ny);
  ui.text("N", cx + nx * reach - 10, cy + ny * reach - 10, 20, 20, 14, 1, {1, 1, 1, 0.9f});
  for (const MinimapSpot& s : view_.spots)
    ui.picture(cx + s.x * reach - kSpotSize / 2, cy + s.y * reach - kSpotSize / 2, kSpotSize, kSpotSize, dot_,
               s.colour);
  ui.picture(cx - kPlayerSize / 2, cy - kPlayerSize / 2, kPlayerSize, kPlayerSize, arrow_, {1, 1, 1, 1});
}

}  // namespace furrow
