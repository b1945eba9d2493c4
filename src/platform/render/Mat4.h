// 4x4 matrices for drawing, column-major as OpenGL wants them.
#pragma once

#include <array>

#include "platform/core/Math.h"

namespace furrow {

struct Mat4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static Mat4 identity() { return {}; }
  static Mat4 translation(Vec3 t);
  static Mat4 scaling(Vec3 s);
  static Mat4 rotation(const Quat& q);
  static Mat4 perspective(float fov_y_degrees, float aspect, float near_plane, float far_plane);
  static Mat4 orthographic(float left, float right, float bottom, float top);
  // The view of a camera at `position` with rotation `q` looking down its +z.
  static Mat4 view(Vec3 position, const Quat& q);

  Mat4 operator*(const Mat4& o) const;
  Vec3 transform_point(Vec3 p) const;  // with the perspective divide
  float& at(int row, int col) { return m[static_cast<std::size_t>(col) * 4 + static_cast<std::size_t>(row)]; }
  float at(int row, int col) const { return m[static_cast<std::size_t>(col) * 4 + static_cast<std::size_t>(row)]; }
};

}  // namespace furrow
