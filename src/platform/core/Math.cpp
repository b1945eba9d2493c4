/*
 * Builds rotations from axes and Euler angles, combines and applies them, and turns them back into
 * angles. In a product the right-hand rotation acts first, which fixes the order of factors in
 * euler and the matrix that to_euler takes apart. rotate, to_euler and angle_between expect unit
 * quaternions.
 */
#include "platform/core/Math.h"

#include <algorithm>

namespace furrow {

Quat Quat::axis_angle(Vec3 axis, float degrees) {
  Vec3 n = axis.normalized();
  // A quaternion stores half the angle: 90 degrees about Y gives about (0, 0.707, 0, 0.707).
  float half = degrees * kDegToRad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::euler(Vec3 d) {
  // Applied to a vector: first Z, then X, then Y.
  return axis_angle({0, 1, 0}, d.y) * axis_angle({1, 0, 0}, d.x) * axis_angle({0, 0, 1}, d.z);
}

Quat Quat::operator*(const Quat& o) const {
  return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
          w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vec3 Quat::rotate(Vec3 v) const {
  Vec3 q{x, y, z};
  Vec3 t = cross(q, v) * 2.0f;
  return v + t * w + cross(q, t);
}

Quat Quat::normalized() const {
  float l = std::sqrt(x * x + y * y + z * z + w * w);
  if (l == 0) return identity();
  return {x / l, y / l, z / l, w / l};
}

static float wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  // A tiny negative angle would otherwise end just under 360: -0.0001 becomes 359.9999 and then 0.
  if (a >= 359.9995f) a = 0;
  return a;
}

Vec3 Quat::to_euler() const {
  // Inverse of euler(): R = Ry * Rx * Rz.
  float sinx = 2.0f * (w * x - y * z);
  // Rounding can push the sine slightly past 1, where asin would return NaN.
  sinx = std::clamp(sinx, -1.0f, 1.0f);
  float ex = std::asin(sinx);
  float ey, ez;
  if (std::fabs(sinx) < 0.9999f) {
    ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
    ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
  } else {
    // With pitch near 90 degrees up or down, yaw and roll turn about the same axis and can't be
    // told apart, so roll is set to 0 and yaw takes the whole turn.
    ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
    ez = 0;
  }
  return {wrap360(ex * kRadToDeg), wrap360(ey * kRadToDeg), wrap360(ez * kRadToDeg)};
}

float angle_between(const Quat& a, const Quat& b) {
  // atan2 keeps precision for small angles, where acos of a dot product does not.
  Quat d = a.inverse() * b;
  float v = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // q and -q are the same rotation; dropping the sign of w keeps the result between 0 and 180.
  return 2.0f * std::atan2(v, std::fabs(d.w)) * kRadToDeg;
}

Quat blend(const Quat& a, const Quat& b, float t) {
  // A negative dot product means b is stored with the opposite sign, so its share is negated to
  // blend the shorter way.
  const float s = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0 ? -t : t;
  const float r = 1.0f - t;
  return Quat{a.x * r + b.x * s, a.y * r + b.y * s, a.z * r + b.z * s, a.w * r + b.w * s}.normalized();
}

}  // namespace furrow
