/*
 * Builds the matrices used for drawing and multiplies them. Vectors are columns, so in a product
 * the rightmost matrix acts first and a move sits in the last column. The builders start from the
 * identity that a new Mat4 holds and overwrite only what differs.
 */
#include "platform/render/Mat4.h"

#include <cmath>

namespace furrow {

Mat4 Mat4::translation(Vec3 t) {
  Mat4 r;
  r.at(0, 3) = t.x;
  r.at(1, 3) = t.y;
  r.at(2, 3) = t.z;
  return r;
}

Mat4 Mat4::scaling(Vec3 s) {
  Mat4 r;
  r.at(0, 0) = s.x;
  r.at(1, 1) = s.y;
  r.at(2, 2) = s.z;
  return r;
}

Mat4 Mat4::rotation(const Quat& q) {
  Mat4 r;
  Vec3 x = q.rotate({1, 0, 0}), y = q.rotate({0, 1, 0}), z = q.rotate({0, 0, 1});
  r.at(0, 0) = x.x, r.at(1, 0) = x.y, r.at(2, 0) = x.z;
  r.at(0, 1) = y.x, r.at(1, 1) = y.y, r.at(2, 1) = y.z;
  r.at(0, 2) = z.x, r.at(1, 2) = z.y, r.at(2, 2) = z.z;
  return r;
}

// Eye z of -n comes out as depth -1 and -f as 1, after the divide by w = -z set up in the last
// row.
Mat4 Mat4::perspective(float fov_y_degrees, float aspect, float n, float f) {
  Mat4 r;
  float t = 1.0f / std::tan(fov_y_degrees * kDegToRad * 0.5f);
  // Clears the identity's 1 in the corner, which would otherwise be added to w.
  r.m.fill(0);
  r.at(0, 0) = t / aspect;
  r.at(1, 1) = t;
  r.at(2, 2) = (f + n) / (n - f);
  r.at(2, 3) = 2 * f * n / (n - f);
  r.at(3, 2) = -1;
  return r;
}

// With l = 0 and rr = 800, x = 0 maps to -1 and x = 800 to 1. Depth is only negated, not scaled.
Mat4 Mat4::orthographic(float l, float rr, float b, float t) {
  Mat4 r;
  r.at(0, 0) = 2 / (rr - l);
  r.at(1, 1) = 2 / (t - b);
  r.at(2, 2) = -1;
  r.at(0, 3) = -(rr + l) / (rr - l);
  r.at(1, 3) = -(t + b) / (t - b);
  return r;
}

Mat4 Mat4::view(Vec3 position, const Quat& q) {
  // The game's space has +x to the right of a camera that looks down +z with +y up;
  // OpenGL's eye space looks down -z, so the camera's z is mirrored, not turned.
  return scaling({1, 1, -1}) * rotation(q.inverse()) * translation(-position);
}

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += at(i, k) * o.at(k, j);
      r.at(i, j) = s;
    }
  return r;
}

Vec3 Mat4::transform_point(Vec3 p) const {
  float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
  float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
  float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
  float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
  // A w of 0 has no finite point, so the undivided values are returned.
  return w != 0 ? Vec3{x / w, y / w, z / w} : Vec3{x, y, z};
}

}  // namespace furrow
