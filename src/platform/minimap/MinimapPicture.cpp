#include "platform/minimap/MinimapPicture.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/minimap/Minimap.h"
#include "platform/render/Model.h"

namespace furrow {

namespace {

constexpr float kPi = 3.14159265358979f;

struct Point {
  float x, y;  // picture pixels
};

// One outline to paint: the convex hull of a shape's points seen from above.
struct Outline {
  std::vector<Point> hull;
  float top = 0;        // the highest point: higher outlines are painted over lower ones
  bool stands = false;  // it stands up (a wall, a crown): edged darker
  Colour colour;
};

float cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Andrew's monotone chain; the points are taken by value (sorted here).
std::vector<Point> convex_hull(std::vector<Point> p) {
  std::sort(p.begin(), p.end(), [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  if (p.size() < 3) return {};
  std::vector<Point> h(2 * p.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
    h[k++] = p[i - 1];
  }
  h.resize(k - 1);
  return h.size() >= 3 ? h : std::vector<Point>{};
}

// Points of a built-in shape of unit size whose hull, seen from any side, is the shape's outline.
const std::vector<Vec3>& unit_points(MeshKind kind) {
  auto ring = [](std::vector<Vec3>& out, float y, float r, int axis) {
    for (int i = 0; i < 16; ++i) {
      float a = static_cast<float>(i) * kPi / 8.0f, c = std::cos(a) * r, s = std::sin(a) * r;
      if (axis == 1) out.push_back({c, y, s});
      else if (axis == 0) out.push_back({y, c, s});
      else out.push_back({c, s, y});
    }
  };
  static const std::array<std::vector<Vec3>, 4> shapes = [&] {
    std::array<std::vector<Vec3>, 4> s;
    for (float x : {-0.5f, 0.5f})
      for (float y : {-0.5f, 0.5f})
        for (float z : {-0.5f, 0.5f}) s[0].push_back({x, y, z});
    ring(s[1], -0.5f, 0.5f, 1);  // a cylinder
    ring(s[1], 0.5f, 0.5f, 1);
    ring(s[2], -0.5f, 0.5f, 1);  // a cone
    s[2].push_back({0, 0.5f, 0});
    for (int axis = 0; axis < 3; ++axis) ring(s[3], 0, 0.5f, axis);  // a sphere's (and a capsule's) great circles
    return s;
  }();
  switch (kind) {
    case MeshKind::Cylinder: return shapes[1];
    case MeshKind::Cone: return shapes[2];
    case MeshKind::Sphere:
    case MeshKind::Capsule: return shapes[3];
    default: return shapes[0];
  }
}

// Vehicles, trailers, animals and people carry a physics body: they move, so they are no part of the plan.
// NOTE: found by the class's name, so that the map needs nothing of the physics facility.
bool moves(const SceneObject& o) {
  for (const SceneObject* p = &o; p; p = p->parent())
    for (const auto& c : p->components())
      if (c->type().name == "RigidBody") return true;
  return false;
}

std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

Colour times(Colour a, Colour b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

class Painter {
 public:
  Painter(const MinimapPicture& pic, const MinimapPlanLook& look) : pic_(pic), look_(look) {}

  Colour look_colour(Colour c, const std::string& texture) const {
    return texture.empty() || !look_.texture_colour ? c : times(c, look_.texture_colour(texture));
  }

  // World points of a shape, to its outline in picture pixels.
  void add(const std::vector<Vec3>& world_points, Colour c) {
    if (c.a < 0.99f || world_points.empty()) return;  // beacons and glows of the missions
    Outline o;
    o.colour = c;
    std::vector<Point> p;
    p.reserve(world_points.size());
    float bottom = world_points[0].y;
    o.top = bottom;
    for (Vec3 w : world_points) {
      p.push_back(to_pixels(w));
      o.top = std::max(o.top, w.y);
      bottom = std::min(bottom, w.y);
    }
    o.hull = convex_hull(std::move(p));
    if (o.hull.empty() || !overlaps_picture(o.hull)) return;
    o.stands = o.top - bottom > 0.8f;
    outlines_.push_back(std::move(o));
  }

  void paint(std::vector<std::uint8_t>& rgba) {
    std::stable_sort(outlines_.begin(), outlines_.end(),
                     [](const Outline& a, const Outline& b) { return a.top < b.top; });
    for (const Outline& o : outlines_) fill(o, rgba);
  }

 private:
  Point to_pixels(Vec3 w) const {
    float half = static_cast<float>(pic_.side) / 2;
    return {half + (w.x - pic_.centre.x) / pic_.metres_per_pixel, half - (w.z - pic_.centre.z) / pic_.metres_per_pixel};
  }

  bool overlaps_picture(const std::vector<Point>& hull) const {
    auto side = static_cast<float>(pic_.side);
    bool left = true, right = true, above = true, below = true;
    for (Point p : hull) {
      left = left && p.x < 0;
      right = right && p.x > side;
      above = above && p.y < 0;
      below = below && p.y > side;
    }
    return !(left || right || above || below);
  }

  void fill(const Outline& o, std::vector<std::uint8_t>& rgba) const {
    // The hull runs one way round: each edge's inward normal, scaled to pixels.
    struct Edge {
      Point a;
      float nx, ny;
    };
    std::vector<Edge> edges;
    float x0 = o.hull[0].x, x1 = x0, y0 = o.hull[0].y, y1 = y0;
    for (std::size_t i = 0; i < o.hull.size(); ++i) {
      Point a = o.hull[i], b = o.hull[(i + 1) % o.hull.size()];
      float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
      if (len > 1e-6f) edges.push_back({a, -dy / len, dx / len});
      x0 = std::min(x0, a.x), x1 = std::max(x1, a.x), y0 = std::min(y0, a.y), y1 = std::max(y1, a.y);
    }
    const Colour edge = {o.colour.r * 0.6f, o.colour.g * 0.6f, o.colour.b * 0.6f, 1};
    int last = pic_.side - 1;
    int i0 = std::clamp(static_cast<int>(std::floor(x0)), 0, last), i1 = std::clamp(static_cast<int>(x1), 0, last);
    int j0 = std::clamp(static_cast<int>(std::floor(y0)), 0, last), j1 = std::clamp(static_cast<int>(y1), 0, last);
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) {
        float px = static_cast<float>(i) + 0.5f, py = static_cast<float>(j) + 0.5f, inside = 1e9f;
        for (const Edge& e : edges) inside = std::min(inside, (px - e.a.x) * e.nx + (py - e.a.y) * e.ny);
        if (inside < 0) continue;
        const Colour& c = o.stands && inside < 1.0f ? edge : o.colour;
        std::uint8_t* d =
            &rgba[(static_cast<std::size_t>(j) * static_cast<std::size_t>(pic_.side) + static_cast<std::size_t>(i)) *
                  4];
        d[0] = to_byte(c.r), d[1] = to_byte(c.g), d[2] = to_byte(c.b), d[3] = 255;
      }
  }

  const MinimapPicture& pic_;
  const MinimapPlanLook& look_;
  std::vector<Outline> outlines_;
};

void add_renderer(Painter& painter, const MeshRenderer& r) {
  std::vector<Vec3> points;
  if (const ModelData* data = r.model_data().get()) {
    const std::vector<ObjectRef>& nodes = r.model_nodes();
    for (std::size_t i = 0; i < nodes.size() && i < data->nodes.size(); ++i) {
      const SceneObject* node = nodes[i].get();
      int mesh = data->nodes[i].mesh;
      if (mesh < 0 || !node || !node->active_in_hierarchy()) continue;
      for (const ModelPart& part : data->meshes[static_cast<std::size_t>(mesh)].parts) {
        // Every vertex, so that a tree's crown or a silo shows round and a roof as it lies.
        points.clear();
        for (const ModelVertex& v : part.vertices)
          points.push_back(node->transform().to_world({v.position[0], v.position[1], v.position[2]}));
        Colour c = part.paint && r.paint.a > 0 ? Colour{r.paint.r, r.paint.g, r.paint.b, part.colour.a} : part.colour;
        painter.add(points, painter.look_colour(c, part.texture));
      }
    }
    return;
  }
  if (!r.model.empty()) return;  // a model that could not be read draws nothing
  for (Vec3 u : unit_points(r.mesh)) points.push_back(r.object().transform().to_world(r.offset + scale_by(r.size, u)));
  painter.add(points, painter.look_colour(r.colour, r.texture));
}

}  // namespace

Colour MinimapPicture::at(float x, float z) const {
  float half = static_cast<float>(side) / 2;
  auto i = static_cast<int>(std::floor(half + (x - centre.x) / metres_per_pixel));
  auto j = static_cast<int>(std::floor(half - (z - centre.z) / metres_per_pixel));
  if (i < 0 || j < 0 || i >= side || j >= side) return ground;
  const std::uint8_t* d =
      &rgba[(static_cast<std::size_t>(j) * static_cast<std::size_t>(side) + static_cast<std::size_t>(i)) * 4];
  return {d[0] / 255.0f, d[1] / 255.0f, d[2] / 255.0f, d[3] / 255.0f};
}

MinimapPicture paint_minimap_plan(const World& world, Vec3 centre, const MinimapPlanLook& look) {
  MinimapPicture pic;
  pic.side = std::max(1, look.side);
  pic.metres_per_pixel = std::max(0.01f, look.metres_per_pixel);
  pic.centre = centre;
  pic.ground = look.ground;
  pic.rgba.resize(static_cast<std::size_t>(pic.side) * static_cast<std::size_t>(pic.side) * 4);
  const std::array<std::uint8_t, 4> ground{to_byte(look.ground.r), to_byte(look.ground.g), to_byte(look.ground.b), 255};
  for (std::size_t i = 0; i < pic.rgba.size(); i += 4)
    std::copy(ground.begin(), ground.end(), pic.rgba.begin() + static_cast<std::ptrdiff_t>(i));
  Painter painter(pic, look);
  for (const MeshRenderer* r : world.find_components<MeshRenderer>())
    if (r->active_and_enabled() && !moves(r->object())) add_renderer(painter, *r);
  painter.paint(pic.rgba);
  return pic;
}

void MinimapView::place(float x, float z, float& sx, float& sy) const {
  float dx = x - centre.x, dz = z - centre.z;
  // The player's right on the ground is its heading turned a quarter clockwise, seen from above.
  sx = (dx * forward_z - dz * forward_x) / radius;
  sy = -(dx * forward_x + dz * forward_z) / radius;
}

bool minimap_view(const World& world, const MinimapController& map, MinimapView& out) {
  out.spots.clear();
  const SceneObject* player = map.player.get();
  if (!map.active_and_enabled() || !player) return false;
  const Transform& t = player->transform();
  out.centre = t.position();
  Vec3 f = t.forward();
  // Pointing straight up or down a vehicle has no heading on the ground: the map keeps the last one.
  if (float len = std::sqrt(f.x * f.x + f.z * f.z); len > 1e-3f) out.forward_x = f.x / len, out.forward_z = f.z / len;
  out.radius = std::max(1.0f, map.range / 2);
  if (out.markers_of != &world || out.markers_serial != world.serial() ||
      out.markers_version != world.structure_version()) {
    out.markers.clear();
    world.for_each_object([&out](SceneObject& o) {
      for (const MinimapMarker* m : o.get_components<MinimapMarker>()) out.markers.push_back(m);
    });
    out.markers_of = &world;
    out.markers_serial = world.serial();
    out.markers_version = world.structure_version();
  }
  for (const MinimapMarker* m : out.markers) {
    if (!m->active_and_enabled() || !m->marker_active) continue;
    Vec3 p = m->object().transform().position();
    MinimapSpot s;
    s.colour = m->colour;
    out.place(p.x, p.z, s.x, s.y);
    if (float d = std::sqrt(s.x * s.x + s.y * s.y); d > 1.0f) s.x /= d, s.y /= d, s.on_rim = true;
    out.spots.push_back(s);
  }
  return true;
}

}  // namespace furrow
