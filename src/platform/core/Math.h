// Small vector and rotation types for the scene. Rotations are unit quaternions;
// Euler angles are in degrees, applied as Z, then X, then Y (yaw last), as a
// level designer expects from a scene editor.
#pragma once

#include <cmath>

namespace furrow {

struct Vec3 {
  float x = 0, y = 0, z = 0;

  constexpr Vec3() = default;
  constexpr Vec3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3& operator+=(Vec3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  constexpr Vec3& operator-=(Vec3 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  constexpr bool operator==(const Vec3&) const = default;

  float length() const { return std::sqrt(x * x + y * y + z * z); }
  Vec3 normalized() const {
    float l = length();
    return l > 0 ? *this / l : Vec3{};
  }
};

constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
constexpr Vec3 scale_by(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float distance(Vec3 a, Vec3 b) { return (a - b).length(); }

// Moves `from` towards `to` by at most `max_step`, never past it.
inline Vec3 move_towards(Vec3 from, Vec3 to, float max_step) {
  Vec3 d = to - from;
  float len = d.length();
  if (len <= max_step || len == 0.0f) return to;
  return from + d / len * max_step;
}

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Quat() = default;
  constexpr Quat(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}

  static constexpr Quat identity() { return {}; }
  static Quat axis_angle(Vec3 axis, float degrees);
  // Z, then X, then Y, in degrees.
  static Quat euler(Vec3 degrees);
  static Quat euler(float x, float y, float z) { return euler(Vec3{x, y, z}); }

  Vec3 to_euler() const;  // degrees, each in [0, 360)
  Quat operator*(const Quat& o) const;
  Vec3 rotate(Vec3 v) const;
  Quat inverse() const { return {-x, -y, -z, w}; }
  Quat normalized() const;
  bool operator==(const Quat&) const = default;

  Vec3 forward() const { return rotate({0, 0, 1}); }
  Vec3 up() const { return rotate({0, 1, 0}); }
  Vec3 right() const { return rotate({1, 0, 0}); }
};

// Angle between two rotations in degrees.
float angle_between(const Quat& a, const Quat& b);
// The rotation a share t (0..1) of the way from a to b, the shorter way round.
// NOTE: a normalised blend, not a constant-rate arc: exact enough for the few degrees a body turns in a step.
Quat blend(const Quat& a, const Quat& b, float t);

}  // namespace furrow
