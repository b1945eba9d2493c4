/*
 * Draws the world's built-in shapes with OpenGL, using one lit, hazed shader program and one
 * vertex buffer per MeshKind. init must succeed once, with a current context, before draw is
 * called. Each draw clears the window, picks a camera, stores its eye and view-projection matrix,
 * then sends the ground and each enabled renderer through draw_mesh. drawn_ restarts every frame
 * and counts the ground as well.
 */
#include "platform/render/SceneRenderer.h"

#include "platform/core/World.h"
#include "platform/render/Gl.h"
#include "platform/render/GlUtil.h"
#include "platform/render/Meshes.h"

namespace furrow {

namespace {

// Normals pass through the model matrix without its translation, and the world position goes along
// for the haze.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
uniform mat4 u_mvp;
uniform mat4 u_model;
out vec3 v_normal;
out vec3 v_world;
void main() {
  v_normal = mat3(u_model) * a_normal;
  v_world = (u_model * vec4(a_pos, 1.0)).xyz;
  gl_Position = u_mvp * vec4(a_pos, 1.0);
}
)";

// Faces turned from the sun keep 0.35 of their colour and those facing it get all of it. Haze
// grows with the square of distance: at 300 m it is 0.5 * 0.5 = 0.25 of the way to the haze
// colour, and from 600 m it is complete. That colour is fixed here and does not follow `sky`.
const char* kFragment = R"(#version 330 core
in vec3 v_normal;
in vec3 v_world;
uniform vec4 u_colour;
uniform vec3 u_eye;
out vec4 o_colour;
void main() {
  vec3 n = normalize(v_normal);
  vec3 sun = normalize(vec3(0.4, 0.9, 0.3));
  float light = 0.35 + 0.65 * max(dot(n, sun), 0.0);
  vec3 c = u_colour.rgb * light;
  float haze = clamp(length(v_world - u_eye) / 600.0, 0.0, 1.0);
  o_colour = vec4(mix(c, vec3(0.62, 0.78, 0.93), haze * haze), u_colour.a);
}
)";

}  // namespace

const Camera* active_camera(const World& world) {
  const Camera* best = nullptr;
  // With >=, cameras of equal depth resolve to the one found last.
  for (Camera* c : world.find_components<Camera>())
    if (c->active_and_enabled() && (!best || c->depth >= best->depth)) best = c;
  return best;
}

SceneRenderer::~SceneRenderer() {
  // Deleting GL objects needs their context, so it must still be current when the renderer is
  // destroyed.
  if (program_) glDeleteProgram(program_);
  for (std::size_t i = 0; i < vaos_.size(); ++i) {
    if (vbos_[i]) glDeleteBuffers(1, &vbos_[i]);
    if (vaos_[i]) glDeleteVertexArrays(1, &vaos_[i]);
  }
}

bool SceneRenderer::init(std::string& why) {
  program_ = build_program(kVertex, kFragment, why);
  if (!program_) return false;
  u_mvp_ = glGetUniformLocation(program_, "u_mvp");
  u_model_ = glGetUniformLocation(program_, "u_model");
  u_colour_ = glGetUniformLocation(program_, "u_colour");
  u_eye_ = glGetUniformLocation(program_, "u_eye");
  for (std::size_t i = 0; i < vaos_.size(); ++i) {
    // The slot number is the MeshKind value, the same index draw_mesh uses, so vaos_ needs a slot
    // for each kind.
    MeshData mesh = build_mesh(static_cast<MeshKind>(i));
    glGenVertexArrays(1, &vaos_[i]);
    glGenBuffers(1, &vbos_[i]);
    glBindVertexArray(vaos_[i]);
    glBindBuffer(GL_ARRAY_BUFFER, vbos_[i]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(float)), mesh.vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // The vertex array remembers the buffer bound at this call, so both binds must come first.
    // Each vertex is six floats, 24 bytes: position at byte 0, normal at byte 12.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), gl_offset(3 * sizeof(float)));
    counts_[i] = mesh.vertex_count();
  }
  glBindVertexArray(0);
  return true;
}

void SceneRenderer::draw_mesh(MeshKind kind, const Mat4& model, Colour c) {
  auto i = static_cast<std::size_t>(kind);
  // A kind beyond the table is drawn as slot 0, the box.
  if (i >= vaos_.size()) i = 0;
  // Relies on draw having set view_proj_ and made program_ current, as glUniform calls write to
  // the program in use.
  Mat4 mvp = view_proj_ * model;
  glUniformMatrix4fv(u_mvp_, 1, GL_FALSE, mvp.m.data());
  glUniformMatrix4fv(u_model_, 1, GL_FALSE, model.m.data());
  glUniform4f(u_colour_, c.r, c.g, c.b, c.a);
  glBindVertexArray(vaos_[i]);
  glDrawArrays(GL_TRIANGLES, 0, counts_[i]);
  ++drawn_;
}

void SceneRenderer::draw(const World& world, int width, int height) {
  drawn_ = 0;
  glViewport(0, 0, width, height);
  glClearColor(sky.r, sky.g, sky.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const Camera* cam = active_camera(world);
  // The clear comes first, so a frame without a camera still shows plain sky. Checking height here
  // also protects the aspect division below.
  if (!cam || width <= 0 || height <= 0) return;
  const Transform& ct = cam->object().transform();
  eye_ = ct.position();
  view_proj_ = Mat4::perspective(cam->field_of_view, static_cast<float>(width) / static_cast<float>(height),
                                 cam->near_plane, cam->far_plane) *
               Mat4::view(eye_, ct.rotation());
  // GL state outlasts a frame, so everything this pass depends on is set again each time.
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  // The mirrored view turns the shapes' counter-clockwise faces clockwise on screen.
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);
  glUseProgram(program_);
  glUniform3f(u_eye_, eye_.x, eye_.y, eye_.z);
  // The ground: a wide plane just below zero, so that floors drawn at zero win.
  draw_mesh(MeshKind::Plane, Mat4::translation({eye_.x, -0.02f, eye_.z}) * Mat4::scaling({2000, 1, 2000}), ground);
  auto draw_one = [&](const Renderer& r) {
    if (!r.active_and_enabled()) return;
    const Transform& t = r.object().transform();
    // Read from right to left: the shape is stretched by size, moved by offset, then scaled,
    // turned and placed by its object. The object's scale therefore acts on the offset too: an
    // offset of 1 up on an object scaled by 3 raises the shape by 3.
    Mat4 model = Mat4::translation(t.position()) * Mat4::rotation(t.rotation()) * Mat4::scaling(t.lossy_scale()) *
                 Mat4::translation(r.offset) * Mat4::scaling(r.size);
    draw_mesh(r.mesh, model, r.colour);
  };
  for (MeshRenderer* r : world.find_components<MeshRenderer>()) draw_one(*r);
  for (SkinnedMeshRenderer* r : world.find_components<SkinnedMeshRenderer>()) draw_one(*r);
  glBindVertexArray(0);
}

}  // namespace furrow
