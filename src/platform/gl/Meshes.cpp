/*
 * Builds the vertex lists of the built-in shapes as plain triangles without an index list, six
 * floats a vertex: position, then normal. build_mesh() picks a shape function, which appends its
 * triangles through tri(), quad() or tri_smooth() to a MeshData returned by value. The corners run
 * counter-clockwise seen from outside, and the scene's drawing culls back faces by that order, so
 * a new shape must keep it.
 */
#include "platform/gl/Meshes.h"

#include <cmath>

namespace furrow {

namespace {

constexpr float kPi = 3.14159265358979f;

void tri(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 n) {
  for (Vec3 p : {a, b, c}) m.vertices.insert(m.vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
}

// Takes a normal for each corner, so that the light blends across a curved face; tri() gives its
// three corners one normal for a flat one.
void tri_smooth(MeshData& m, Vec3 a, Vec3 na, Vec3 b, Vec3 nb, Vec3 c, Vec3 nc) {
  m.vertices.insert(m.vertices.end(), {a.x, a.y, a.z, na.x, na.y, na.z});
  m.vertices.insert(m.vertices.end(), {b.x, b.y, b.z, nb.x, nb.y, nb.z});
  m.vertices.insert(m.vertices.end(), {c.x, c.y, c.z, nc.x, nc.y, nc.z});
}

void quad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
  tri(m, a, b, c, n);
  tri(m, a, c, d, n);
}

MeshData box() {
  MeshData m;
  const float h = 0.5f;
  quad(m, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
  quad(m, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});
  quad(m, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {1, 0, 0});
  quad(m, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0});
  quad(m, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}, {0, 1, 0});
  quad(m, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
  return m;
}

MeshData sphere(int rings = 12, int sectors = 18) {
  MeshData m;
  // Gives a point on the unit sphere, which is also the outward normal there; half of it is the
  // position. Row 0 is the pole at y = 1, where a and d meet, so the first triangle of that row
  // has no area.
  auto at = [&](int r, int s) {
    float th = kPi * static_cast<float>(r) / static_cast<float>(rings);
    float ph = 2 * kPi * static_cast<float>(s) / static_cast<float>(sectors);
    return Vec3{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
  };
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < sectors; ++s) {
      Vec3 a = at(r, s), b = at(r + 1, s), c = at(r + 1, s + 1), d = at(r, s + 1);
      tri_smooth(m, a * 0.5f, a, d * 0.5f, d, c * 0.5f, c);
      tri_smooth(m, a * 0.5f, a, c * 0.5f, c, b * 0.5f, b);
    }
  return m;
}

// A round shape along y from -0.5 to 0.5: radius at the bottom and at the top.
MeshData lathe(float r0, float r1, int sectors = 20) {
  MeshData m;
  for (int s = 0; s < sectors; ++s) {
    float a0 = 2 * kPi * static_cast<float>(s) / static_cast<float>(sectors);
    float a1 = 2 * kPi * static_cast<float>(s + 1) / static_cast<float>(sectors);
    Vec3 d0{std::cos(a0), 0, std::sin(a0)}, d1{std::cos(a1), 0, std::sin(a1)};
    Vec3 b0 = d0 * r0 + Vec3{0, -0.5f, 0}, b1 = d1 * r0 + Vec3{0, -0.5f, 0};
    Vec3 t0 = d0 * r1 + Vec3{0, 0.5f, 0}, t1 = d1 * r1 + Vec3{0, 0.5f, 0};
    // The side leans in by r0 - r1 over a height of 1, and its normal tilts up by as much: a cone
    // from 0.5 to 0 gives d plus 0.5 up, at right angles to an edge that goes in 0.5 and up 1.
    float slope = r0 - r1;
    Vec3 n0 = (d0 + Vec3{0, slope, 0}).normalized(), n1 = (d1 + Vec3{0, slope, 0}).normalized();
    tri_smooth(m, b0, n0, t1, n1, b1, n1);
    tri_smooth(m, b0, n0, t0, n0, t1, n1);
    if (r1 > 0) tri(m, {0, 0.5f, 0}, t1, t0, {0, 1, 0});
    if (r0 > 0) tri(m, {0, -0.5f, 0}, b0, b1, {0, -1, 0});
  }
  return m;
}

MeshData plane() {
  MeshData m;
  quad(m, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, -0.5f}, {0, 1, 0});
  return m;
}

}  // namespace

MeshData build_mesh(MeshKind kind) {
  switch (kind) {
    case MeshKind::Box: return box();
    case MeshKind::Sphere: return sphere();
    case MeshKind::Cylinder: return lathe(0.5f, 0.5f);
    case MeshKind::Capsule: {
      // A cylinder with round ends, close enough for figures.
      MeshData m = lathe(0.5f, 0.5f);
      MeshData top = sphere(6, 14), bottom = sphere(6, 14);
      // Index i + 1 is the y of a position; the normals stay, since a shift does not turn them.
      for (std::size_t i = 0; i < top.vertices.size(); i += 6) top.vertices[i + 1] += 0.25f;
      for (std::size_t i = 0; i < bottom.vertices.size(); i += 6) bottom.vertices[i + 1] -= 0.25f;
      m.vertices.insert(m.vertices.end(), top.vertices.begin(), top.vertices.end());
      m.vertices.insert(m.vertices.end(), bottom.vertices.begin(), bottom.vertices.end());
      return m;
    }
    case MeshKind::Plane: return plane();
    case MeshKind::Cone: return lathe(0.5f, 0.0f);
  }
  // A number cast to MeshKind that matches no case ends here and gets a box.
  return box();
}

}  // namespace furrow
