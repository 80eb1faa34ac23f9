#include "engine/render/car_shapes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kBumperProud = 0.04f;  // bumpers stand this far ahead of the body's faces
constexpr float kBumperHeight = 0.2f;
constexpr float kPlateProud = 0.006f;   // number plates stand out of the bumpers, inside the length
constexpr float kArchGap = 0.07f;       // between the tyre and its arch
constexpr float kBumperWider = 0.015f;  // bumpers stand this far out of the body's sides

// The drivable cars' designs match their prefabs (data/prefabs/car_*.json): size, hubs and
// track. The parked ones share the parked car's footprint, 4.5 x 1.8 m.
// clang-format off
const std::vector<CarDesign> kDesigns = {
    // name, style, length, width, height, wheel radius, front axle, rear axle, track,
    // sill, nose lift, tail lift,
    // top line, roof line, rear window top, windscreen top, painted pillars, corner,
    // tumblehome, roof rails
    {"compact", "compact", 3.8f, 1.7f, 1.42f, 0.3f, 1.25f, -1.2f, 1.46f,
     0.24f, 0.08f, 0.1f,
     {{-1.86f, 0.92f}, {-1.8f, 0.97f}, {-1.2f, 0.96f}, {0.5f, 0.9f}, {1.3f, 0.81f},
      {1.74f, 0.75f}, {1.86f, 0.7f}},
     {{-1.8f, 0.97f}, {-1.62f, 1.32f}, {-1.45f, 1.4f}, {-0.6f, 1.42f}, {-0.15f, 1.41f},
      {0.5f, 0.9f}},
     -1.45f, -0.15f, {{-0.52f, -0.42f}, {-1.8f, -1.3f}}, 0.32f, 0.12f, false},
    {"saloon", "saloon", 4.5f, 1.8f, 1.42f, 0.32f, 1.42f, -1.38f, 1.56f,
     0.26f, 0.08f, 0.1f,
     {{-2.21f, 0.86f}, {-2.12f, 0.94f}, {-1.4f, 0.95f}, {0.8f, 0.9f}, {1.7f, 0.79f},
      {2.1f, 0.73f}, {2.21f, 0.68f}},
     {{-1.4f, 0.95f}, {-0.95f, 1.3f}, {-0.7f, 1.4f}, {-0.1f, 1.42f}, {0.1f, 1.41f},
      {0.8f, 0.9f}},
     -0.7f, 0.1f, {{-0.34f, -0.24f}, {-1.4f, -0.98f}}, 0.34f, 0.13f, false},
    {"suv", "suv", 4.8f, 1.98f, 1.75f, 0.38f, 1.5f, -1.45f, 1.68f,
     0.36f, 0.06f, 0.08f,
     {{-2.36f, 1.05f}, {-2.3f, 1.12f}, {0.95f, 1.1f}, {1.75f, 1.03f}, {2.22f, 0.98f},
      {2.36f, 0.92f}},
     {{-2.3f, 1.12f}, {-2.2f, 1.61f}, {-2.06f, 1.69f}, {0.2f, 1.7f}, {0.4f, 1.69f},
      {0.95f, 1.1f}},
     -2.06f, 0.4f, {{-0.45f, -0.35f}, {-1.4f, -1.3f}, {-2.3f, -1.95f}}, 0.28f, 0.1f, true},
    {"hatchback", "compact", 4.5f, 1.8f, 1.48f, 0.31f, 1.4f, -1.4f, 1.56f,
     0.25f, 0.08f, 0.1f,
     {{-2.21f, 0.94f}, {-2.14f, 0.99f}, {-1.4f, 0.98f}, {0.7f, 0.92f}, {1.6f, 0.82f},
      {2.08f, 0.76f}, {2.21f, 0.71f}},
     {{-2.14f, 0.99f}, {-1.96f, 1.36f}, {-1.76f, 1.46f}, {-0.7f, 1.48f}, {-0.05f, 1.47f},
      {0.7f, 0.92f}},
     -1.76f, -0.05f, {{-0.62f, -0.52f}, {-2.14f, -1.6f}}, 0.32f, 0.12f, false},
    {"crossover", "suv", 4.5f, 1.8f, 1.62f, 0.35f, 1.38f, -1.36f, 1.56f,
     0.32f, 0.06f, 0.08f,
     {{-2.21f, 0.98f}, {-2.15f, 1.04f}, {0.85f, 1.02f}, {1.6f, 0.94f}, {2.08f, 0.89f},
      {2.21f, 0.84f}},
     {{-2.15f, 1.04f}, {-2.02f, 1.49f}, {-1.86f, 1.56f}, {0.15f, 1.57f}, {0.33f, 1.56f},
      {0.85f, 1.02f}},
     -1.86f, 0.33f, {{-0.45f, -0.35f}, {-1.3f, -1.2f}, {-2.15f, -1.75f}}, 0.3f, 0.1f, true},
    {"estate", "estate", 4.5f, 1.8f, 1.46f, 0.32f, 1.42f, -1.38f, 1.56f,
     0.26f, 0.08f, 0.1f,
     {{-2.21f, 0.9f}, {-2.15f, 0.96f}, {-1.4f, 0.95f}, {0.8f, 0.9f}, {1.7f, 0.79f},
      {2.1f, 0.73f}, {2.21f, 0.68f}},
     {{-2.15f, 0.96f}, {-2.04f, 1.36f}, {-1.88f, 1.45f}, {-0.1f, 1.46f}, {0.1f, 1.45f},
      {0.8f, 0.9f}},
     -1.88f, 0.1f, {{-0.34f, -0.24f}, {-1.25f, -1.15f}, {-2.15f, -1.8f}}, 0.34f, 0.12f, false},
};
// clang-format on

// y of the line through `points` (ascending z) at z, held flat beyond its ends.
float along(const std::vector<Vec2>& points, float z) {
  if (z <= points.front().x) return points.front().y;
  for (size_t i = 1; i < points.size(); ++i)
    if (z <= points[i].x) {
      const Vec2 a = points[i - 1], b = points[i];
      return a.y + (b.y - a.y) * (z - a.x) / std::max(b.x - a.x, 1e-6f);
    }
  return points.back().y;
}

// The shape of one design, in its own metres.
struct Shape {
  const CarDesign& d;
  float rear, front;  // z of the body's rear and front faces (the bumpers are beyond)
  float archRadius;

  explicit Shape(const CarDesign& design)
      : d(design),
        rear(-design.length / 2 + kBumperProud),
        front(design.length / 2 - kBumperProud),
        archRadius(design.wheelRadius + kArchGap) {}

  float top(float z) const { return along(d.top, z); }
  float roof(float z) const { return std::max(along(d.roof, z), top(z)); }
  // Half the width at z: the plan's corners are rounded, a quarter ellipse at each.
  float halfWidth(float z) const {
    const float reach = std::max(d.corner, 1e-3f), across = 0.55f * d.corner;
    const float fromEnd = std::min(z - rear, front - z);
    // The bumpers reach the full width; the body is that much narrower.
    const float widest = d.width / 2 - kBumperWider;
    if (fromEnd >= reach) return widest;
    const float t = 1 - std::max(fromEnd, 0.0f) / reach;
    return widest - across * (1 - std::sqrt(std::max(0.0f, 1 - t * t)));
  }
  // The underside: the sill, rising towards the faces, cut by the arches over the hubs.
  float bottom(float z) const {
    float y = d.sill;
    const float frontStart = d.frontAxle + archRadius, rearStart = d.rearAxle - archRadius;
    if (z > frontStart) y += d.noseLift * (z - frontStart) / std::max(front - frontStart, 1e-3f);
    if (z < rearStart) y += d.tailLift * (rearStart - z) / std::max(rearStart - rear, 1e-3f);
    for (float axle : {d.frontAxle, d.rearAxle}) {
      const float dz = z - axle;
      if (std::fabs(dz) <= archRadius)
        y = std::max(y, d.wheelRadius + std::sqrt(archRadius * archRadius - dz * dz));
    }
    return y;
  }
  float glassBase(float z) const { return halfWidth(z) - kShoulderInset - 0.01f; }
  float bumperBottom(float z) const { return bottom(z) - 0.02f; }

  static constexpr float kShoulderInset = 0.05f;  // the body's top edge, in from its sides
};

// Sorted stations with the near-duplicates (under a millimetre apart) merged.
std::vector<float> stations(std::vector<float> z, float from, float to) {
  std::vector<float> out;
  for (float v : z) out.push_back(std::clamp(v, from, to));
  out.push_back(from);
  out.push_back(to);
  std::sort(out.begin(), out.end());
  std::vector<float> merged;
  for (float v : out)
    if (merged.empty() || v - merged.back() > 1e-3f) merged.push_back(v);
  merged.back() = to;
  return merged;
}

// Adds a face from its corners (dropping repeated ones), skipping it when it has no area.
void addFace(MeshBuilder& b, std::vector<Vec3> corners, Vec3 outward) {
  std::vector<Vec3> kept;
  for (Vec3 c : corners)
    if (kept.empty() || length(c - kept.back()) > 1e-5f) kept.push_back(c);
  while (kept.size() > 1 && length(kept.front() - kept.back()) <= 1e-5f) kept.pop_back();
  if (kept.size() < 3) return;
  // A lofted quad that bends across its diagonal is drawn as its two triangles (a sliver of
  // one dropped).
  constexpr float kLeastArea = 2e-6f;  // twice the square metres of the smallest triangle kept
  if (kept.size() == 4) {
    const Vec3 n1 = cross(kept[1] - kept[0], kept[2] - kept[0]);
    const Vec3 n2 = cross(kept[2] - kept[0], kept[3] - kept[0]);
    const bool whole1 = length(n1) > kLeastArea, whole2 = length(n2) > kLeastArea;
    if (!whole1 || !whole2 || dot(normalized(n1), normalized(n2)) < 0.9995f) {
      if (whole1) addFace(b, {kept[0], kept[1], kept[2]}, outward);
      if (whole2) addFace(b, {kept[0], kept[2], kept[3]}, outward);
      return;
    }
  }
  Vec3 n;
  for (size_t i = 1; i + 1 < kept.size(); ++i) n += cross(kept[i] - kept[0], kept[i + 1] - kept[0]);
  if (length(n) < kLeastArea) return;
  // The builder takes the normal from the first three corners: start where they are no sliver.
  for (size_t start = 0; start < kept.size(); ++start) {
    const Vec3 a = kept[start], b1 = kept[(start + 1) % kept.size()],
               c = kept[(start + 2) % kept.size()];
    if (length(cross(b1 - a, c - a)) > kLeastArea) {
      std::rotate(kept.begin(), kept.begin() + static_cast<long>(start), kept.end());
      break;
    }
  }
  std::vector<Vec2> uv;
  for (size_t i = 0; i < kept.size(); ++i)
    uv.push_back({static_cast<float>(i % 2), static_cast<float>((i / 2) % 2)});
  b.face(kept, uv, outward);
}

void addBox(MeshBuilder& b, Vec3 centre, Vec3 size) {
  const Vec3 h = size * 0.5f;
  const Vec3 axes[6][3] = {
      {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
  };
  auto scaled = [&](Vec3 a) { return Vec3{a.x * h.x, a.y * h.y, a.z * h.z}; };
  for (const auto& a : axes) {
    const Vec3 c = centre + scaled(a[0]), u = scaled(a[1]), v = scaled(a[2]);
    addFace(b, {c - u - v, c + u - v, c + u + v, c - u + v}, a[0]);
  }
}

// The stations that shape the loft: one whose section lies (within a millimetre and a half) on
// the straight loft between its kept neighbours only adds faces, so it is left out, unless it
// is in `keep` (where a band of another surface starts).
template <size_t N, typename Section>
std::vector<float> shapingStations(const std::vector<float>& z, Section section,
                                   const std::vector<float>& keep = {}) {
  constexpr float kTolerance = 0.0015f;
  std::vector<std::array<Vec3, N>> rings;
  for (float s : z) rings.push_back(section(s));
  auto straight = [&](size_t a, size_t b) {
    for (size_t m = a + 1; m < b; ++m) {
      const float t = (z[m] - z[a]) / std::max(z[b] - z[a], 1e-6f);
      for (size_t p = 0; p < N; ++p)
        if (length(rings[m][p] - (rings[a][p] + (rings[b][p] - rings[a][p]) * t)) > kTolerance)
          return false;
    }
    return true;
  };
  auto kept = [&](float v) {
    return std::any_of(keep.begin(), keep.end(), [&](float k) { return std::fabs(k - v) < 1e-4f; });
  };
  std::vector<float> out{z.front()};
  size_t from = 0;
  for (size_t i = 1; i < z.size();) {
    size_t j = i;
    while (j + 1 < z.size() && !kept(z[j]) && straight(from, j + 1)) ++j;
    out.push_back(z[j]);
    from = j;
    i = j + 1;
  }
  return out;
}

// Lofts closed cross-sections (points in order around each, the same count at every station)
// between stations along z; `surfaceOf(segment, zFrom, zTo)` picks the builder of each band,
// or nullptr to leave it out. Caps close the first and last sections when asked.
template <size_t N, typename Section, typename SurfaceOf>
void loft(const std::vector<float>& z, Section section, SurfaceOf surfaceOf, MeshBuilder* caps,
          bool closed = true) {
  std::vector<std::array<Vec3, N>> rings;
  for (float s : z) rings.push_back(section(s));
  auto centreOf = [](const std::array<Vec3, N>& ring) {
    Vec3 c;
    for (Vec3 p : ring) c += p;
    return c / static_cast<float>(N);
  };
  for (size_t i = 0; i + 1 < rings.size(); ++i) {
    const Vec3 axis = (centreOf(rings[i]) + centreOf(rings[i + 1])) * 0.5f;
    for (size_t k = 0; k < (closed ? N : N - 1); ++k) {
      MeshBuilder* b = surfaceOf(k, z[i], z[i + 1]);
      if (!b) continue;
      const size_t n = (k + 1) % N;
      std::vector<Vec3> quad{rings[i][k], rings[i][n], rings[i + 1][n], rings[i + 1][k]};
      Vec3 mid = (quad[0] + quad[1] + quad[2] + quad[3]) * 0.25f;
      addFace(*b, quad, mid - Vec3{0, axis.y, mid.z});
    }
  }
  if (!caps) return;
  for (size_t end : {size_t{0}, rings.size() - 1}) {
    const Vec3 c = centreOf(rings[end]);
    const Vec3 out{0, 0, end == 0 ? -1.0f : 1.0f};
    for (size_t k = 0; k < N; ++k) addFace(*caps, {c, rings[end][k], rings[end][(k + 1) % N]}, out);
  }
}

// The lower body's section: sides tucked in a little towards the sill and a bevelled shoulder.
std::array<Vec3, 6> bodySection(const Shape& s, float z) {
  const float yb = s.bottom(z), yt = s.top(z), hw = s.halfWidth(z);
  const float h = yt - yb;
  const float tuck = 0.03f, shoulder = std::min(0.05f, 0.35f * h);
  const float in = Shape::kShoulderInset;
  return {Vec3{-(hw - tuck), yb, z}, Vec3{-hw, yt - shoulder, z}, Vec3{-(hw - in), yt, z},
          Vec3{hw - in, yt, z},      Vec3{hw, yt - shoulder, z},  Vec3{hw - tuck, yb, z}};
}

// The glasshouse's section: sides leaning in to the roof, which has bevelled edges.
std::array<Vec3, 6> glassSection(const Shape& s, float z) {
  const float yb = s.top(z), yt = s.roof(z);
  const float h = yt - yb;
  const float hb = s.glassBase(z);
  const float ht = hb - s.d.tumblehome * std::clamp(h / 0.45f, 0.0f, 1.0f);
  const float bevel = std::min(0.05f, 0.4f * h);
  return {Vec3{-hb, yb, z},        Vec3{-ht, yt - bevel, z}, Vec3{-ht + bevel, yt, z},
          Vec3{ht - bevel, yt, z}, Vec3{ht, yt - bevel, z},  Vec3{hb, yb, z}};
}

// A bumper's section at z: a band hugging the body's sides, its top edge bevelled.
std::array<Vec3, 6> bumperSection(const Shape& s, float z, float yb) {
  const float face = std::clamp(z, s.rear, s.front);
  const float beyond = std::fabs(z - face);
  const float hw = s.halfWidth(face) + kBumperWider - beyond * 0.8f;
  const float yt = yb + kBumperHeight, e = 0.03f;
  return {Vec3{-hw, yb, z},    Vec3{-hw, yt - e, z}, Vec3{-hw + e, yt, z},
          Vec3{hw - e, yt, z}, Vec3{hw, yt - e, z},  Vec3{hw, yb, z}};
}

bool inBand(const std::vector<Vec2>& bands, float z) {
  for (Vec2 b : bands)
    if (z > std::min(b.x, b.y) && z < std::max(b.x, b.y)) return true;
  return false;
}

// The mesh in the design's metres (normalised afterwards).
MeshData buildInMetres(const CarDesign& d, CarSurface surface) {
  const Shape s(d);
  MeshBuilder paint, glass, trim;
  MeshBuilder* mine = surface == CarSurface::Paint   ? &paint
                      : surface == CarSurface::Glass ? &glass
                                                     : &trim;

  // The lower body.
  std::vector<float> z;
  for (Vec2 p : d.top) z.push_back(p.x);
  for (Vec2 p : d.roof) z.push_back(p.x);
  for (float axle : {d.frontAxle, d.rearAxle}) {
    for (int k = 0; k <= 6; ++k) z.push_back(axle + s.archRadius * std::cos(kPi * k / 6.0f));
    z.push_back(axle - s.archRadius - 0.004f);
    z.push_back(axle + s.archRadius + 0.004f);
  }
  for (float f : {0.2f, 0.6f, 1.0f}) {
    z.push_back(s.rear + f * d.corner);
    z.push_back(s.front - f * d.corner);
  }
  const std::vector<float> bodyZ = stations(z, s.rear, s.front);
  auto body = [&](float at) { return bodySection(s, at); };
  loft<6>(
      shapingStations<6>(bodyZ, body), body, [&](size_t, float, float) { return &paint; }, &paint);

  // The glasshouse on top of it.
  const float foot = d.roof.front().x, screenFoot = d.roof.back().x;
  std::vector<float> gz{d.rearTop, d.screenTop};
  for (Vec2 p : d.roof) gz.push_back(p.x);
  for (Vec2 b : d.pillars) gz.insert(gz.end(), {b.x, b.y});
  for (float v : bodyZ)
    if (v > foot && v < screenFoot) gz.push_back(v);
  std::vector<float> bands{d.rearTop, d.screenTop};
  for (Vec2 b : d.pillars) bands.insert(bands.end(), {b.x, b.y});
  auto glasshouse = [&](float at) { return glassSection(s, at); };
  loft<6>(
      shapingStations<6>(stations(gz, foot, screenFoot), glasshouse, bands), glasshouse,
      [&](size_t k, float z0, float z1) -> MeshBuilder* {
        const float mid = (z0 + z1) / 2;
        if (k == 1 || k == 3) return &paint;  // the roof's edges and the pillars beside glass
        if (k == 2) return mid > d.rearTop && mid < d.screenTop ? &paint : &glass;
        return inBand(d.pillars, mid) ? &paint : &glass;
      },
      nullptr, false);

  // Mirrors at the foot of the windscreen's pillars, inside the body's width.
  const float mz = screenFoot - 0.16f;
  for (float side : {-1.0f, 1.0f})
    addBox(paint, {side * (s.halfWidth(mz) - 0.05f), s.top(mz) + 0.09f, mz}, {0.09f, 0.09f, 0.06f});

  // Bumpers, wrapping round the corners as far as the arches.
  const float frontFrom = std::max(s.front - 0.5f, d.frontAxle + s.archRadius + 0.03f);
  const float rearTo = std::min(s.rear + 0.5f, d.rearAxle - s.archRadius - 0.03f);
  const float frontY = s.bumperBottom(s.front), rearY = s.bumperBottom(s.rear);
  auto bumper = [&](float from, float to, float y) {
    std::vector<float> bz;
    for (float v : bodyZ)
      if (v > from && v < to) bz.push_back(v);
    auto section = [&](float at) { return bumperSection(s, at, y); };
    loft<6>(
        shapingStations<6>(stations(bz, from, to), section), section,
        [&](size_t, float, float) { return &trim; }, &trim);
  };
  bumper(frontFrom, d.length / 2 - kPlateProud, frontY);
  bumper(-d.length / 2 + kPlateProud, rearTo, rearY);

  // Roof rails along the roof's edges, inside its width; their tops are the car's height.
  if (d.roofRails) {
    const float from = d.rearTop + 0.12f, to = d.screenTop - 0.2f, mid = (from + to) / 2;
    const float inset = s.glassBase(mid) - d.tumblehome - 0.09f;
    for (float side : {-1.0f, 1.0f})
      addBox(trim, {side * inset, d.height - 0.025f, mid}, {0.05f, 0.05f, to - from});
  }

  // The grille between the headlights, and the dark underbody that fills the arches from inside.
  const CarLayout layout = carLayout(d);
  const float grilleW =
      2 * (std::fabs(layout.headlight.centre.x) - layout.headlight.size.x / 2) - 0.08f;
  addBox(trim, {0, layout.headlight.centre.y - 0.01f, s.front + 0.004f},
         {grilleW, layout.headlight.size.y * 0.8f, 0.02f});
  const float innerX = d.track / 2 - layout.tyreWidth / 2 - 0.03f;
  const float archTop = d.wheelRadius + s.archRadius - 0.02f;
  const float underFrom = d.rearAxle - s.archRadius - 0.05f,
              underTo = d.frontAxle + s.archRadius + 0.05f;
  addBox(trim, {0, (d.sill + 0.01f + archTop) / 2, (underFrom + underTo) / 2},
         {2 * innerX, archTop - d.sill - 0.01f, underTo - underFrom});

  return mine->take();
}

}  // namespace

const std::vector<CarDesign>& carDesigns() {
  return kDesigns;
}

const CarDesign* findCarDesign(std::string_view style, float length) {
  const CarDesign* best = nullptr;
  for (const CarDesign& d : kDesigns) {
    if (style != d.style) continue;
    if (!best || (length > 0 && std::fabs(d.length - length) < std::fabs(best->length - length)))
      best = &d;
  }
  return best;
}

std::string carMeshName(const CarDesign& design, CarSurface surface) {
  const char* part = surface == CarSurface::Paint   ? "paint"
                     : surface == CarSurface::Glass ? "glass"
                                                    : "trim";
  return std::string("car-") + design.name + "-" + part;
}

CarLayout carLayout(const CarDesign& d) {
  const Shape s(d);
  CarLayout l;
  // Front face: bumper below, lamps on the face above it, the grille between them.
  const float frontHalf = s.halfWidth(s.front), rearHalf = s.halfWidth(s.rear);
  const float frontBumperTop = s.bumperBottom(s.front) + kBumperHeight;
  const float nose = s.top(s.front);
  const float lampW = std::min(0.34f, frontHalf * 0.42f);
  const float lampH = std::min(0.12f, (nose - frontBumperTop) * 0.7f);
  l.headlight = {
      {-(frontHalf - 0.04f - lampW / 2), (nose + frontBumperTop) / 2 + 0.005f, s.front + 0.008f},
      {lampW, lampH, 0.03f}};
  // Rear face: tail lights under the top of the face, reversing lamps inboard of them.
  const float tail = s.top(s.rear);
  const float tailW = std::min(0.3f, rearHalf * 0.36f);
  const float tailY = tail - 0.085f;
  l.taillight = {{-(rearHalf - 0.035f - tailW / 2), tailY, s.rear - 0.008f}, {tailW, 0.12f, 0.03f}};
  const float revW = 0.11f;
  l.reverseLight = {
      {l.taillight.centre.x + tailW / 2 + 0.02f + revW / 2, tailY - 0.01f, s.rear - 0.008f},
      {revW, 0.07f, 0.03f}};
  // Number plates on the bumpers.
  l.plateFront = {{0, s.bumperBottom(s.front) + kBumperHeight / 2, d.length / 2 - 0.005f},
                  {0.5f, 0.11f, 0.01f}};
  l.plateRear = {{0, s.bumperBottom(s.rear) + kBumperHeight / 2, -d.length / 2 + 0.005f},
                 {0.5f, 0.11f, 0.01f}};
  const float x = d.track / 2;
  l.hubs[0] = {-x, d.wheelRadius, d.frontAxle};
  l.hubs[1] = {x, d.wheelRadius, d.frontAxle};
  l.hubs[2] = {-x, d.wheelRadius, d.rearAxle};
  l.hubs[3] = {x, d.wheelRadius, d.rearAxle};
  l.tyreWidth = d.wheelRadius * 0.72f;
  return l;
}

MeshData buildWheelRim() {
  // Only the two faces show: the rest of a rim is inside its tyre.
  constexpr int kSides = 12;
  MeshBuilder b;
  for (float x : {-0.5f, 0.5f})
    for (int i = 0; i < kSides; ++i) {
      const float a0 = 2 * kPi * static_cast<float>(i) / kSides;
      const float a1 = 2 * kPi * static_cast<float>(i + 1) / kSides;
      b.face({{x, 0, 0},
              {x, 0.5f * std::sin(a0), 0.5f * std::cos(a0)},
              {x, 0.5f * std::sin(a1), 0.5f * std::cos(a1)}},
             {{0.5f, 0.5f},
              {0.5f + 0.5f * std::sin(a0), 0.5f + 0.5f * std::cos(a0)},
              {0.5f + 0.5f * std::sin(a1), 0.5f + 0.5f * std::cos(a1)}},
             {x, 0, 0});
    }
  return b.take();
}

MeshData buildCarMesh(const CarDesign& d, CarSurface surface) {
  MeshData m = buildInMetres(d, surface);
  const Vec3 size{d.width, d.height, d.length};
  for (MeshVertex& v : m.vertices) {
    v.position = {v.position.x / size.x, v.position.y / size.y - 0.5f, v.position.z / size.z};
    // Normals follow the inverse transpose of the scale.
    v.normal = normalized(Vec3{v.normal.x * size.x, v.normal.y * size.y, v.normal.z * size.z});
  }
  return m;
}

}  // namespace engine
