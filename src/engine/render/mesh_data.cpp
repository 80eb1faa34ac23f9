#include "engine/render/mesh_data.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/render/car_shapes.h"

namespace engine {

void MeshBuilder::face(std::vector<Vec3> corners, std::vector<Vec2> uvs, Vec3 outward) {
  Vec3 n = normalized(cross(corners[1] - corners[0], corners[2] - corners[0]));
  if (dot(n, outward) < 0) {
    std::reverse(corners.begin(), corners.end());
    std::reverse(uvs.begin(), uvs.end());
    n = -n;
  }
  auto base = static_cast<uint16_t>(mesh_.vertices.size());
  for (size_t i = 0; i < corners.size(); ++i) mesh_.vertices.push_back({corners[i], n, uvs[i]});
  for (size_t i = 1; i + 1 < corners.size(); ++i) {
    mesh_.indices.push_back(base);
    mesh_.indices.push_back(static_cast<uint16_t>(base + i));
    mesh_.indices.push_back(static_cast<uint16_t>(base + i + 1));
  }
}

void MeshBuilder::convexFace(std::vector<Vec3> corners, std::vector<Vec2> uvs) {
  Vec3 centroid;
  for (Vec3 c : corners) centroid += c;
  face(std::move(corners), std::move(uvs), centroid);
}

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr int kRoundSides = 16;
constexpr int kBasicPrimitives = 7;  // box .. arrow; the car bodies' meshes follow

const std::vector<Vec2> kQuadUV{{0, 0}, {1, 0}, {1, 1}, {0, 1}};

MeshData box() {
  MeshBuilder b;
  const float h = 0.5f;
  // Each face: its normal axis and two axes across it.
  const Vec3 axes[6][3] = {
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
  };
  for (const auto& a : axes) {
    Vec3 c = a[0] * h, u = a[1] * h, v = a[2] * h;
    b.convexFace({c - u - v, c + u - v, c + u + v, c - u + v}, kQuadUV);
  }
  return b.take();
}

MeshData plane() {
  MeshBuilder b;
  b.face({{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}}, kQuadUV,
         Vec3::up());
  return b.take();
}

Vec3 ring(int i, float radius, float y) {
  float a = 2 * kPi * static_cast<float>(i) / kRoundSides;
  return {radius * std::sin(a), y, radius * std::cos(a)};
}

// The disc of a cylinder or cone at height `y`, facing `outward`.
void cap(MeshBuilder& b, float y, Vec3 outward) {
  for (int i = 0; i < kRoundSides; ++i) {
    Vec3 p0 = ring(i, 0.5f, y), p1 = ring(i + 1, 0.5f, y);
    b.face({{0, y, 0}, p0, p1},
           {{0.5f, 0.5f}, {0.5f + p0.x, 0.5f + p0.z}, {0.5f + p1.x, 0.5f + p1.z}}, outward);
  }
}

MeshData cylinder() {
  MeshBuilder b;
  for (int i = 0; i < kRoundSides; ++i) {
    float u0 = static_cast<float>(i) / kRoundSides, u1 = static_cast<float>(i + 1) / kRoundSides;
    b.convexFace({ring(i, 0.5f, -0.5f), ring(i + 1, 0.5f, -0.5f), ring(i + 1, 0.5f, 0.5f),
                  ring(i, 0.5f, 0.5f)},
                 {{u0, 0}, {u1, 0}, {u1, 1}, {u0, 1}});
  }
  cap(b, 0.5f, Vec3::up());
  cap(b, -0.5f, -Vec3::up());
  return b.take();
}

MeshData cone() {
  MeshBuilder b;
  const Vec3 apex{0, 0.5f, 0};
  for (int i = 0; i < kRoundSides; ++i) {
    float u0 = static_cast<float>(i) / kRoundSides, u1 = static_cast<float>(i + 1) / kRoundSides;
    Vec3 p0 = ring(i, 0.5f, -0.5f), p1 = ring(i + 1, 0.5f, -0.5f);
    // Outward is away from the axis, not from the centre (the apex sits on the axis).
    Vec3 mid = (p0 + p1) * 0.5f;
    b.face({p0, p1, apex}, {{u0, 0}, {u1, 0}, {(u0 + u1) * 0.5f, 1}}, {mid.x, 0.25f, mid.z});
  }
  cap(b, -0.5f, -Vec3::up());
  return b.take();
}

MeshData sphere() {
  MeshBuilder b;
  const int around = 12, rings = 8;
  auto point = [&](int i, int j) {
    float lon = 2 * kPi * static_cast<float>(i) / around;
    float lat = kPi * static_cast<float>(j) / rings - kPi / 2;
    return Vec3{0.5f * std::cos(lat) * std::sin(lon), 0.5f * std::sin(lat),
                0.5f * std::cos(lat) * std::cos(lon)};
  };
  for (int j = 0; j < rings; ++j)
    for (int i = 0; i < around; ++i) {
      float u0 = static_cast<float>(i) / around, u1 = static_cast<float>(i + 1) / around;
      float v0 = static_cast<float>(j) / rings, v1 = static_cast<float>(j + 1) / rings;
      if (j == 0)
        b.convexFace({point(i, 0), point(i + 1, 1), point(i, 1)}, {{u0, v0}, {u1, v1}, {u0, v1}});
      else if (j == rings - 1)
        b.convexFace({point(i, j), point(i + 1, j), point(i, j + 1)},
                     {{u0, v0}, {u1, v0}, {u0, v1}});
      else
        b.convexFace({point(i, j), point(i + 1, j), point(i + 1, j + 1), point(i, j + 1)},
                     {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}});
    }
  return b.take();
}

MeshData wedge() {
  MeshBuilder b;
  const float h = 0.5f;
  // Bottom, back and the slope.
  b.face({{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}}, kQuadUV, -Vec3::up());
  b.face({{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}}, kQuadUV, Vec3::forward());
  b.face({{-h, -h, -h}, {h, -h, -h}, {h, h, h}, {-h, h, h}}, kQuadUV, {0, 1, -1});
  // The two triangular sides.
  for (float x : {-h, h})
    b.face({{x, -h, -h}, {x, -h, h}, {x, h, h}}, {{0, 0}, {1, 0}, {1, 1}}, {x, 0, 0});
  return b.take();
}

// A flat arrow pointing towards +Z: a shaft 0.4 wide over the back half and a head as wide as
// the cube over the front half, extruded 1 m along Y. Its outline is not convex, so the top
// and bottom are fanned from pieces that share whole edges (no T-junction opens a crack).
MeshData arrow() {
  MeshBuilder b;
  const float h = 0.5f, shaft = 0.2f;
  // The outline, counter-clockwise seen from above: shaft back, shaft right, head right, tip,
  // head left, shaft left.
  const Vec2 a{-shaft, -h}, bk{shaft, -h}, c{shaft, 0}, d{h, 0}, tip{0, h}, f{-h, 0},
      g{-shaft, 0};
  auto at = [](Vec2 p, float y) { return Vec3{p.x, y, p.y}; };
  auto uvOf = [](Vec2 p) { return Vec2{p.x + 0.5f, p.y + 0.5f}; };
  const Vec2 pieces[5][3] = {{a, bk, c}, {a, c, g}, {f, g, tip}, {g, c, tip}, {c, d, tip}};
  for (float y : {h, -h})
    for (const auto& t : pieces)
      b.face({at(t[0], y), at(t[1], y), at(t[2], y)}, {uvOf(t[0]), uvOf(t[1]), uvOf(t[2])},
             {0, y, 0});
  // The walls, each facing away from the outline.
  const Vec2 outline[] = {a, bk, c, d, tip, f, g};
  const int count = static_cast<int>(std::size(outline));
  for (int i = 0; i < count; ++i) {
    Vec2 p = outline[i], q = outline[(i + 1) % count];
    Vec3 outward{q.y - p.y, 0, -(q.x - p.x)};  // the edge turned a quarter clockwise
    b.face({at(p, -h), at(q, -h), at(q, h), at(p, h)}, kQuadUV, outward);
  }
  return b.take();
}

}  // namespace

const std::vector<std::string>& primitiveNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n{"box", "plane", "cylinder", "cone", "sphere", "wedge", "arrow"};
    for (const CarDesign& d : carDesigns())
      for (CarSurface s : {CarSurface::Paint, CarSurface::Glass, CarSurface::Trim})
        n.push_back(carMeshName(d, s));
    n.push_back(kWheelRimMesh);
    return n;
  }();
  return names;
}

int primitiveIndex(std::string_view name) {
  const auto& names = primitiveNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

MeshData buildPrimitive(int index) {
  switch (index) {
    case 0:
      return box();
    case 1:
      return plane();
    case 2:
      return cylinder();
    case 3:
      return cone();
    case 4:
      return sphere();
    case 5:
      return wedge();
    case 6:
      return arrow();
  }
  const size_t car = static_cast<size_t>(index) - kBasicPrimitives;
  if (index >= kBasicPrimitives && car < carDesigns().size() * 3)
    return buildCarMesh(carDesigns()[car / 3], static_cast<CarSurface>(car % 3));
  if (index >= kBasicPrimitives && car == carDesigns().size() * 3) return buildWheelRim();
  throw std::out_of_range("no primitive mesh number " + std::to_string(index));
}

}  // namespace engine
