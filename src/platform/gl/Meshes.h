// Unit shapes for the mesh kinds, built once: positions and normals, centred
// on the origin, one unit across (a plane is one unit square at y = 0).
#pragma once

#include <vector>

#include "platform/render/Renderers.h"

namespace furrow {

struct MeshData {
  std::vector<float> vertices;  // x, y, z, nx, ny, nz
  int vertex_count() const { return static_cast<int>(vertices.size() / 6); }
};

MeshData build_mesh(MeshKind kind);

}  // namespace furrow
