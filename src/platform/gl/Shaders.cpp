/*
 * Holds the GLSL sources of five programs as vertex and fragment pairs, and hands them out by name
 * with the version line that desktop GL or GL ES needs. The bodies carry no version line of their
 * own, so one text has to compile as both dialects. scene_shaders() is the table and shader_text()
 * searches it, so a shader missing from the table can't be found. Within a pair, the v_ outputs of
 * the vertex shader must match the fragment shader's inputs in name and type, or the program does
 * not link.
 */
#include "platform/gl/Shaders.h"

#include <cassert>
#include <cstring>

namespace furrow {

namespace {

// Models, the ground and the built-in shapes: textured, lit by the sun (with its
// shadow map) and by the sky from above and the ground's bounce from below, in fog.
const char* kSceneVertex = R"(precision highp float;
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_view_proj;
uniform mat4 u_model;
uniform mat3 u_normal_matrix;
uniform mat4 u_light_view_proj;
uniform vec3 u_shape_uv;  // x above 0.5: a built-in shape's texture across (u) and along (v) its length, which
                          // runs along x when y is above 0.5, with z repeats of v over it
uniform float u_world_uv;  // above 0: texture coordinates from the world position, metres per repeat
uniform mat4 u_mask_from_world;
out vec3 v_normal;
out vec3 v_world;
out vec2 v_uv;
out vec4 v_light;
out vec2 v_mask;
void main() {
  vec4 world = u_model * vec4(a_pos, 1.0);
  v_world = world.xyz;
  v_normal = u_normal_matrix * a_normal;
  vec2 across_along = u_shape_uv.y > 0.5 ? a_pos.zx : a_pos.xz;
  v_uv = u_shape_uv.x > 0.5 ? vec2(across_along.x + 0.5, (across_along.y + 0.5) * u_shape_uv.z) : a_uv;
  if (u_world_uv > 0.0) {
    // The world's plane across the face's own normal: a face of a shape lies in one plane, so
    // its coordinates are linear over it and are worked out once a corner.
    vec3 a = abs(v_normal);
    vec2 plane = a.y >= a.x && a.y >= a.z ? world.xz : (a.x >= a.z ? world.zy : world.xy);
    v_uv = plane / u_world_uv;
  }
  v_mask = (u_mask_from_world * world).xz;
  // The sun's view is orthographic (w is 1): its depth-map coordinates are linear, so they are
  // worked out here once a corner rather than once a pixel.
  v_light = u_light_view_proj * world * 0.5 + 0.5;
  gl_Position = u_view_proj * world;
}
)";

// Points beside the shadow map or beyond its depth count as sunlit. The bias keeps a surface from
// shadowing itself and grows as the light grazes it: 0.0006 facing the sun, 0.0021 edge-on.
// u_sun_dir must be of unit length, as it is not normalised here. Faces turned from the sun skip
// the shadow lookup. The ambient light is all sky for a normal pointing up, all bounce for one
// pointing down and half of each for a wall. Fog follows the squared distance: with a density of
// 1/420 it is about 22% at 210 metres and 63% at 420.
const char* kSceneFragment = R"(precision highp float;
precision highp sampler2DShadow;
in vec3 v_normal;
in vec3 v_world;
in vec2 v_uv;
in vec4 v_light;
in vec2 v_mask;
uniform vec4 u_colour;
uniform sampler2D u_texture;
uniform sampler2DShadow u_shadow;
uniform vec2 u_shadow_texel;
uniform vec3 u_eye;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_colour;
uniform vec3 u_sky_colour;
uniform vec3 u_bounce_colour;
uniform vec3 u_fog_colour;
uniform float u_fog_density;
uniform float u_mask_on;  // above 0.5: a field whose worked part is in the mask
uniform sampler2D u_mask;
uniform sampler2D u_worked;
uniform vec4 u_worked_colour;
out vec4 o_colour;
float sun_visible(vec3 n) {
  vec3 p = v_light.xyz;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float bias = 0.0006 + 0.0015 * (1.0 - abs(dot(n, u_sun_dir)));
  // Four filtered taps a texel and a half apart: soft edges for the cost of four reads.
  vec2 d = u_shadow_texel * 1.5;
  return texture(u_shadow, vec3(p.xy, p.z - bias));
}
void main() {
  vec3 n = normalize(v_normal);
  vec2 uv = v_uv;
  vec4 base = u_colour * texture(u_texture, uv);
  if (u_mask_on > 0.5) {
    float worked = texture(u_mask, v_mask).r;
    base.rgb = mix(base.rgb, u_worked_colour.rgb * texture(u_worked, uv).rgb, worked);
  }
  float sun = max(dot(n, u_sun_dir), 0.0);
  if (sun > 0.0) sun *= sun_visible(n);
  vec3 ambient = mix(u_bounce_colour, u_sky_colour, n.y * 0.5 + 0.5);
  vec3 lit = base.rgb * (ambient + u_sun_colour * sun);
  vec3 e = (v_world - u_eye) * u_fog_density;
  float fog = 1.0 - exp(-dot(e, e));
  o_colour = vec4(mix(lit, u_fog_colour, fog), base.a);
}
)";

// The shadow map: depth only, seen from the sun.
const char* kDepthVertex = R"(precision highp float;
layout(location = 0) in vec3 a_pos;
uniform mat4 u_light_mvp;
void main() { gl_Position = u_light_mvp * vec4(a_pos, 1.0); }
)";

// Depth is written without any help from the shader, so main stays empty; it is still here because
// GL ES does not link a program that lacks a fragment shader.
const char* kDepthFragment = R"(precision mediump float;
void main() {}
)";

// The sky behind everything (drawn last, at the far plane, only where nothing else
// is): a gradient from the horizon (the fog's colour) to the zenith, the sun with
// its glow, and clouds from a tiling picture on a flat layer far above.
const char* kSkyVertex = R"(precision highp float;
uniform vec3 u_cam_right;  // scaled by the half-width of the view at one metre
uniform vec3 u_cam_up;     // scaled by its half-height
uniform vec3 u_cam_forward;
out vec3 v_dir;  // towards the sky, not yet of unit length: it is linear across the screen
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  v_dir = u_cam_forward + u_cam_right * p.x + u_cam_up * p.y;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Directions below the horizon clamp h to 0 and get the plain horizon colour. The square root
// makes the gradient climb fast near the horizon: h of 0.25 is already half way to the zenith. The
// glow is the 16th power of s, and the disc is where s passes 0.9993, about 2 degrees from the
// sun's centre. Dividing by h spreads the clouds like a flat layer overhead; the added 0.05 avoids
// a division by zero, and smoothstep hides them at the horizon, where the picture is squeezed
// most.
const char* kSkyFragment = R"(precision highp float;
in vec3 v_dir;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_colour;
uniform vec3 u_horizon;
uniform vec3 u_zenith;
uniform sampler2D u_clouds;
out vec4 o_colour;
void main() {
  vec3 dir = normalize(v_dir);
  float h = max(dir.y, 0.0);
  vec3 sky = mix(u_horizon, u_zenith, sqrt(h));
  float s = max(dot(dir, u_sun_dir), 0.0);
  float s4 = s * s * s * s;
  sky += u_sun_colour * (0.2 * s4 * s4 * s4 * s4 + (s > 0.9993 ? 1.5 : 0.0));
  float c = texture(u_clouds, dir.xz / (h + 0.05) * 0.12).r;
  sky = mix(sky, vec3(1.0, 1.0, 0.98), c * smoothstep(0.0, 0.3, h) * 0.9);
  o_colour = vec4(sky, 1.0);
}
)";

// Particles: soft round quads facing the camera, fading with age, in the scene's fog.
const char* kParticleVertex = R"(precision highp float;
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_corner;  // quad corner (-1..1, -1..1) and the particle's opacity
uniform mat4 u_view_proj;
out vec3 v_corner;
out vec3 v_world;
void main() {
  v_corner = a_corner;
  v_world = a_pos;
  gl_Position = u_view_proj * vec4(a_pos, 1.0);
}
)";

// Here r is the squared distance from the quad's centre, so no square root is needed: half way out
// it is 0.25 and the opacity is 0.75 of the particle's own. Fog changes the colour but not the
// alpha, and the colour is not multiplied by alpha, which the blend function has to match.
const char* kParticleFragment = R"(precision highp float;
in vec3 v_corner;
in vec3 v_world;
uniform vec4 u_colour;
uniform vec3 u_eye;
uniform vec3 u_fog_colour;
uniform float u_fog_density;
out vec4 o_colour;
void main() {
  float r = dot(v_corner.xy, v_corner.xy);
  if (r > 1.0) discard;
  float d = length(v_world - u_eye) * u_fog_density;
  vec3 c = mix(u_colour.rgb, u_fog_colour, 1.0 - exp(-d * d));
  o_colour = vec4(c, u_colour.a * v_corner.z * (1.0 - r));
}
)";

// The minimap: a disc of the level's plan turned so that the player faces up, in a dark rim.
const char* kMinimapVertex = R"(precision highp float;
layout(location = 0) in vec2 a_corner;
uniform vec2 u_screen;
uniform vec2 u_centre;
uniform float u_radius;
out vec2 v_pixel;
void main() {
  v_pixel = a_corner * u_radius;
  vec2 p = (u_centre + v_pixel) / u_screen * 2.0 - 1.0;
  gl_Position = vec4(p.x, -p.y, 0.0, 1.0);
}
)";

// v_pixel is in pixels from the centre with y down; dividing by u_inner makes s 1 long at the
// rim's inner edge. u_heading must be of unit length, or the turn also scales the plan. With
// heading (0, 1) nothing turns: the top of the disc, s = (0, -1), reads the plan at u_scale above
// its middle, plus u_offset. Beyond the plan the ground colour is used, so its border pixels don't
// smear outwards.
const char* kMinimapFragment = R"(precision highp float;
in vec2 v_pixel;
uniform sampler2D u_plan;
uniform float u_radius;
uniform float u_inner;
uniform vec2 u_heading;
uniform vec2 u_offset;
uniform float u_scale;
uniform vec3 u_ground;
uniform vec4 u_rim;
out vec4 o_colour;
void main() {
  float d = length(v_pixel);
  if (d > u_radius) discard;
  vec2 s = v_pixel / u_inner;
  vec2 uv = vec2(0.5) + u_offset +
            u_scale * vec2(s.x * u_heading.y - s.y * u_heading.x, s.x * u_heading.x + s.y * u_heading.y);
  bool outside = uv.x < 0.0 || uv.y < 0.0 || uv.x > 1.0 || uv.y > 1.0;
  vec3 plan = outside ? u_ground : texture(u_plan, uv).rgb;
  float rim = smoothstep(u_inner - 0.75, u_inner + 0.75, d);
  o_colour = vec4(mix(plan, u_rim.rgb, rim), mix(1.0, u_rim.a, rim) * (1.0 - smoothstep(u_radius - 1.0, u_radius, d)));
}
)";

}  // namespace

// The flag is true for a fragment shader. The table is built on the first call.
const std::vector<ShaderSource>& scene_shaders() {
  static const std::vector<ShaderSource> all{
      {"scene.vert", false, kSceneVertex},       {"scene.frag", true, kSceneFragment},
      {"depth.vert", false, kDepthVertex},       {"depth.frag", true, kDepthFragment},
      {"sky.vert", false, kSkyVertex},           {"sky.frag", true, kSkyFragment},
      {"particle.vert", false, kParticleVertex}, {"particle.frag", true, kParticleFragment},
      {"minimap.vert", false, kMinimapVertex},   {"minimap.frag", true, kMinimapFragment},
  };
  // The table is static, so the reference stays good after the return and later calls give the
  // same one.
  return all;
}

// GLSL wants the version line before any other code, so it goes in front of the body: "sky.vert"
// with es set starts with "#version 300 es", then the precision line. Names must match exactly,
// including case.
std::string shader_text(const char* name, bool es) {
  for (const ShaderSource& s : scene_shaders())
    if (std::strcmp(s.name, name) == 0) return std::string(es ? "#version 300 es\n" : "#version 330 core\n") + s.body;
  // With NDEBUG defined the assert vanishes and an unknown name yields an empty string.
  assert(false && "No such shader: name one of scene_shaders()!");
  return {};
}

}  // namespace furrow
