#include "engine/vehicle/ground_outline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/physics/shape_query.h"

namespace engine {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

float dot(Vec2 a, Vec2 b) {
  return a.x * b.x + a.y * b.y;
}
float cross(Vec2 a, Vec2 b) {
  return a.x * b.y - a.y * b.x;
}
float length(Vec2 v) {
  return std::sqrt(dot(v, v));
}

// The order the hull sorts its points in: it starts from the least.
bool lowerLeft(Vec2 a, Vec2 b) {
  return a.x < b.x || (a.x == b.x && a.y < b.y);
}

// Half a box's side (metres) from which its corners are far enough apart that the hull keeps
// all four, whatever the rounding.
constexpr float kSureSide = 0.005f;

// Replaces `points` by their convex hull, counter-clockwise, without repeats (Andrew's
// monotone chain), starting from the least by lowerLeft. At most 8 points.
void makeHull(std::vector<Vec2>& points) {
  std::sort(points.begin(), points.end(), lowerLeft);
  points.erase(std::unique(points.begin(), points.end(),
                           [](Vec2 a, Vec2 b) { return length(a - b) < 1e-5f; }),
               points.end());
  if (points.size() < 3) return;
  std::array<Vec2, 17> hull;
  size_t k = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    while (k >= 2 && cross(hull[k - 1] - hull[k - 2], points[i] - hull[k - 2]) <= 0) --k;
    hull[k++] = points[i];
  }
  for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 1] - hull[k - 2], points[i] - hull[k - 2]) <= 0) --k;
    hull[k++] = points[i];
  }
  points.assign(hull.begin(), hull.begin() + static_cast<std::ptrdiff_t>(k - 1));
}

Vec2 nearestOnSegment(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const float len2 = dot(ab, ab);
  const float t = len2 > 0 ? std::clamp(dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return a + ab * t;
}

// Whether `p` lies inside or on the convex polygon (three points or more, either winding).
bool inside(Vec2 p, const Vec2* poly, size_t n) {
  if (n < 3) return false;
  bool positive = false, negative = false;
  for (size_t i = 0, next = 1; i < n; ++i, next = next + 1 == n ? 0 : next + 1) {
    const float c = cross(poly[next] - poly[i], p - poly[i]);
    positive = positive || c > 0;
    negative = negative || c < 0;
  }
  return !(positive && negative);
}
bool inside(Vec2 p, const std::vector<Vec2>& poly) {
  return inside(p, poly.data(), poly.size());
}

bool segmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  const float d1 = cross(b - a, c - a), d2 = cross(b - a, d - a);
  const float d3 = cross(d - c, a - c), d4 = cross(d - c, b - c);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Each edge of an outline's core (a point is one edge of no length, a segment is one edge).
template <typename Fn>
void forEachEdge(const std::vector<Vec2>& poly, Fn fn) {
  if (poly.size() <= 2) {
    if (!poly.empty()) fn(poly.front(), poly.back());
    return;
  }
  const size_t n = poly.size();
  for (size_t i = 0; i < n; ++i) fn(poly[i], poly[i + 1 == n ? 0 : i + 1]);
}

// The nearest point of the core polygon to `p` (p itself when inside).
Vec2 nearestOnCore(Vec2 p, const std::vector<Vec2>& poly) {
  if (inside(p, poly)) return p;
  Vec2 best = poly.front();
  float bestD = kInf;
  forEachEdge(poly, [&](Vec2 a, Vec2 b) {
    const Vec2 q = nearestOnSegment(p, a, b);
    if (const float d = length(q - p); d < bestD) bestD = d, best = q;
  });
  return best;
}

float coreGap(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
  for (Vec2 p : a)
    if (inside(p, b)) return 0;
  for (Vec2 p : b)
    if (inside(p, a)) return 0;
  float best = kInf;
  forEachEdge(a, [&](Vec2 a0, Vec2 a1) {
    forEachEdge(b, [&](Vec2 b0, Vec2 b1) {
      if (segmentsCross(a0, a1, b0, b1)) best = 0;
      best = std::min({best, length(nearestOnSegment(a0, b0, b1) - a0),
                       length(nearestOnSegment(a1, b0, b1) - a1),
                       length(nearestOnSegment(b0, a0, a1) - b0),
                       length(nearestOnSegment(b1, a0, a1) - b1)});
    });
  });
  return best;
}

// Where the ray from `o` along the unit `dir` first meets the segment a..b, or infinity.
float rayToSegment(Vec2 o, Vec2 dir, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const float denom = cross(dir, ab);
  if (std::fabs(denom) < 1e-9f) return kInf;
  const float t = cross(a - o, ab) / denom;
  const float u = cross(a - o, dir) / denom;
  return t >= 0 && u >= 0 && u <= 1 ? t : kInf;
}

float rayToCircle(Vec2 o, Vec2 dir, Vec2 c, float r) {
  const Vec2 oc = o - c;
  const float b = dot(oc, dir);
  const float disc = b * b - (dot(oc, oc) - r * r);
  if (disc < 0) return kInf;
  const float t = -b - std::sqrt(disc);
  return t >= 0 ? t : kInf;
}

// Where a ray from outside the rounded outline first meets it: the core, the discs at its
// corners and the bands along its edges make up the rounded shape.
float rayToOutline(Vec2 o, Vec2 dir, const GroundOutline& outline) {
  float best = kInf;
  const float r = outline.radius;
  forEachEdge(outline.points, [&](Vec2 a, Vec2 b) {
    best = std::min(best, rayToSegment(o, dir, a, b));
    if (r <= 0) return;
    best = std::min({best, rayToCircle(o, dir, a, r), rayToCircle(o, dir, b, r)});
    const Vec2 ab = b - a;
    if (const float len = length(ab); len > 0) {
      const Vec2 n{-ab.y / len * r, ab.x / len * r};
      best =
          std::min({best, rayToSegment(o, dir, a + n, b + n), rayToSegment(o, dir, a - n, b - n)});
    }
  });
  return best;
}

// The cosine and sine of an angle in degrees. The sensors ask for the same few angles over and
// over, so the last few answers are kept.
struct CosSin {
  float c, s;
};
CosSin cosSinOf(float degrees) {
  struct Known {
    float degrees = std::numeric_limits<float>::quiet_NaN();
    CosSin value{1, 0};
  };
  thread_local std::array<Known, 4> known;
  thread_local size_t next = 0;
  for (const Known& k : known)
    if (k.degrees == degrees) return k.value;
  const float a = degrees * kDegToRad;
  Known& k = known[next];
  next = (next + 1) % known.size();
  k = {degrees, {std::cos(a), std::sin(a)}};
  return k.value;
}

Vec2 turned(Vec2 v, float degrees) {
  const CosSin t = cosSinOf(degrees);
  return {v.x * t.c - v.y * t.s, v.x * t.s + v.y * t.c};
}

}  // namespace

GroundFrame GroundFrame::of(Vec3 origin, Vec3 forward) {
  GroundFrame f;
  f.origin = origin;
  f.height = origin.y;
  const float len = std::hypot(forward.x, forward.z);
  if (len > 1e-6f) f.forward = {forward.x / len, forward.z / len};
  return f;
}

Vec2 GroundFrame::toGround(Vec3 world) const {
  const Vec2 d{world.x - origin.x, world.z - origin.z};
  return {d.x * forward.y - d.y * forward.x, dot(d, forward)};
}

bool outlineOf(const SolidShape& shape, const GroundFrame& frame, float bottom, float top,
               GroundOutline& out) {
  const float lo = shape.boundsMin.y - frame.height, hi = shape.boundsMax.y - frame.height;
  if (hi < bottom || lo > top) return false;
  out.points.clear();
  out.radius = 0;
  switch (shape.kind) {
    case SolidShape::Kind::Box: {
      const Vec3 h = shape.halfExtents;
      // Turned about the vertical alone, a box has its top corners right over its bottom ones,
      // so the bottom four give the same outline as all eight.
      const bool upright = shape.rotation.x == 0 && shape.rotation.z == 0;
      if (upright && h.x >= kSureSide && h.z >= kSureSide) {
        // Its four corners go round counter-clockwise already (turning about the vertical and
        // going into the ground frame both keep the sense), so its hull is the same four, from
        // the one the hull starts with.
        for (const Vec3 local : {Vec3{-h.x, -h.y, -h.z}, Vec3{h.x, -h.y, -h.z},
                                 Vec3{h.x, -h.y, h.z}, Vec3{-h.x, -h.y, h.z}})
          out.points.push_back(frame.toGround(shape.centre + shape.rotation * local));
        std::rotate(out.points.begin(),
                    std::min_element(out.points.begin(), out.points.end(), lowerLeft),
                    out.points.end());
        return true;
      }
      for (int i = 0; i < 8; ++i) {
        if (upright && (i & 2)) continue;
        const Vec3 local{i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z};
        out.points.push_back(frame.toGround(shape.centre + shape.rotation * local));
      }
      break;
    }
    case SolidShape::Kind::Sphere: {
      // The sphere's widest cut within the band: its equator, or the band's edge nearest it.
      const float c = shape.centre.y - frame.height;
      const float dy = c < bottom ? bottom - c : c > top ? c - top : 0.0f;
      out.points.push_back(frame.toGround(shape.centre));
      out.radius = std::sqrt(std::max(0.0f, shape.radius * shape.radius - dy * dy));
      break;
    }
    case SolidShape::Kind::Capsule: {
      const Vec3 axis = shape.rotation * Vec3{0, shape.halfHeight, 0};
      out.points.push_back(frame.toGround(shape.centre - axis));
      out.points.push_back(frame.toGround(shape.centre + axis));
      out.radius = shape.radius;
      break;
    }
    case SolidShape::Kind::Bounds: {
      const Vec3 a = shape.boundsMin, b = shape.boundsMax;
      for (Vec3 corner :
           {Vec3{a.x, 0, a.z}, Vec3{b.x, 0, a.z}, Vec3{a.x, 0, b.z}, Vec3{b.x, 0, b.z}})
        out.points.push_back(frame.toGround(corner));
      break;
    }
  }
  makeHull(out.points);
  return !out.points.empty();
}

void outlinesAround(PhysicsWorld& physics, const Rigidbody* ignore, const GroundFrame& frame,
                    Vec2 lo, Vec2 hi, float bottom, float top, std::vector<GroundOutline>& out,
                    NearbySolidShapes* nearby) {
  Vec3 wlo{kInf, frame.height + bottom, kInf}, whi{-kInf, frame.height + top, -kInf};
  for (Vec2 g : {lo, hi, Vec2{lo.x, hi.y}, Vec2{hi.x, lo.y}}) {
    const Vec3 w = frame.toWorld(g);
    wlo.x = std::min(wlo.x, w.x), wlo.z = std::min(wlo.z, w.z);
    whi.x = std::max(whi.x, w.x), whi.z = std::max(whi.z, w.z);
  }
  thread_local std::vector<SolidShape> shapes;
  if (nearby)
    nearby->find(physics, wlo, whi, ignore, shapes);
  else
    solidShapesIn(physics, wlo, whi, ignore, shapes);
  size_t used = 0;
  for (const SolidShape& s : shapes) {
    if (used == out.size()) out.emplace_back();
    if (outlineOf(s, frame, bottom, top, out[used])) ++used;
  }
  out.resize(used);
}

bool boxMeets(const GroundOutline& outline, Vec2 lo, Vec2 hi, float slack) {
  if (outline.points.empty()) return false;
  Vec2 boxLo = outline.points.front(), boxHi = boxLo;
  for (Vec2 p : outline.points) {
    boxLo = {std::min(boxLo.x, p.x), std::min(boxLo.y, p.y)};
    boxHi = {std::max(boxHi.x, p.x), std::max(boxHi.y, p.y)};
  }
  const float grow = outline.radius + slack;
  return boxLo.x - grow <= hi.x && boxHi.x + grow >= lo.x && boxLo.y - grow <= hi.y &&
         boxHi.y + grow >= lo.y;
}

float gapBetween(const GroundOutline& a, const GroundOutline& b) {
  if (a.points.empty() || b.points.empty()) return kInf;
  return std::max(0.0f, coreGap(a.points, b.points) - a.radius - b.radius);
}

float gapToRectangle(Vec2 lo, Vec2 hi, const GroundOutline& outline) {
  return gapToRectangle(lo, hi, outline.points.data(), outline.points.size(), outline.radius);
}

namespace {

// gapToRectangle for `count` points, or for `Fixed` when it is not 0: a box seen from above,
// the usual case, has four, and knowing that lets the loops be laid out in full.
template <size_t Fixed>
float gapToRectangleOf(Vec2 lo, Vec2 hi, const Vec2* pts, size_t count, float radius,
                       float within) {
  const size_t n = Fixed ? Fixed : count;
  if (n == 0) return kInf;
  // What lies farther from the rectangle than this (metres) cannot be inside it, on it or
  // crossing it even with every rounding of the exact tests below, so they are passed over.
  constexpr float kSure = 1e-4f;
  // Each point inside the rectangle touches it; otherwise its distance, squared, is one of the
  // candidates for the nearest points, and the points' box bounds the rest.
  Vec2 boxLo = pts[0], boxHi = pts[0];
  float best2 = kInf;
  for (size_t i = 0; i < n; ++i) {
    const Vec2 p = pts[i];
    if (p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y) return 0;
    boxLo = {std::min(boxLo.x, p.x), std::min(boxLo.y, p.y)};
    boxHi = {std::max(boxHi.x, p.x), std::max(boxHi.y, p.y)};
    const float dx = std::max(std::max(lo.x - p.x, 0.0f), p.x - hi.x);
    const float dy = std::max(std::max(lo.y - p.y, 0.0f), p.y - hi.y);
    best2 = std::min(best2, dx * dx + dy * dy);
  }
  // The rectangle's corners: x from `xs`, y from `ys`, in the order lo, (hi.x, lo.y), hi,
  // (lo.x, hi.y).
  const float xs[2] = {lo.x, hi.x}, ys[2] = {lo.y, hi.y};
  const Vec2 corners[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
  const bool nearBox = boxLo.x - kSure <= hi.x && boxHi.x + kSure >= lo.x &&
                       boxLo.y - kSure <= hi.y && boxHi.y + kSure >= lo.y;
  if (nearBox)
    for (Vec2 c : corners)
      if (c.x >= boxLo.x - kSure && c.x <= boxHi.x + kSure && c.y >= boxLo.y - kSure &&
          c.y <= boxHi.y + kSure && inside(c, pts, n))
        return 0;
  // Apart, the nearest points are a corner of one and a side of the other. Squared distances
  // are compared; the root of the least is the least root. A side whose own box is farther
  // from the rectangle than the nearest point so far, or than `within` (with the radius), with
  // room for rounding, brings none of its points near enough to matter.
  const float reach = std::min(std::sqrt(best2) + kSure, (within + radius) * 1.0001f + kSure);
  const float reach2 = reach * reach;
  // Each edge of the core (a point is one edge of no length, a segment is one edge).
  const size_t edges = n <= 2 ? 1 : n;
  for (size_t i = 0; i < edges; ++i) {
    const Vec2 a = pts[i], b = pts[n <= 2 ? n - 1 : (i + 1 == n ? 0 : i + 1)];
    const Vec2 sideLo{std::min(a.x, b.x), std::min(a.y, b.y)};
    const Vec2 sideHi{std::max(a.x, b.x), std::max(a.y, b.y)};
    const float gx = std::max(std::max(lo.x - sideHi.x, 0.0f), sideLo.x - hi.x);
    const float gy = std::max(std::max(lo.y - sideHi.y, 0.0f), sideLo.y - hi.y);
    const float apart2 = gx * gx + gy * gy;
    if (apart2 > reach2) continue;
    if (apart2 <= kSure * kSure) {
      // A side crossing the rectangle with neither end inside it (slabs along each axis).
      float t0 = 0, t1 = 1;
      const Vec2 d = b - a;
      const float from[2] = {a.x, a.y}, step[2] = {d.x, d.y}, low[2] = {lo.x, lo.y},
                  high[2] = {hi.x, hi.y};
      bool meets = true;
      for (int k = 0; k < 2 && meets; ++k) {
        if (std::fabs(step[k]) < 1e-9f) {
          meets = from[k] >= low[k] && from[k] <= high[k];
          continue;
        }
        float e = (low[k] - from[k]) / step[k], f = (high[k] - from[k]) / step[k];
        if (e > f) std::swap(e, f);
        t0 = std::max(t0, e);
        t1 = std::min(t1, f);
        meets = t0 <= t1;
      }
      if (meets) return 0;
    }
    // Likewise a corner farther than that from the side's own box; the corners share their
    // x and y, so each gap along an axis is worked out once.
    float cx2[2], cy2[2];
    for (int k = 0; k < 2; ++k) {
      const float cx = std::max(std::max(sideLo.x - xs[k], 0.0f), xs[k] - sideHi.x);
      const float cy = std::max(std::max(sideLo.y - ys[k], 0.0f), ys[k] - sideHi.y);
      cx2[k] = cx * cx, cy2[k] = cy * cy;
    }
    for (int c = 0; c < 4; ++c) {
      const int kx = c == 1 || c == 2, ky = c >= 2;
      if (cx2[kx] + cy2[ky] > reach2) continue;
      const Vec2 q = nearestOnSegment(corners[c], a, b) - corners[c];
      best2 = std::min(best2, dot(q, q));
    }
  }
  return std::max(0.0f, std::sqrt(best2) - radius);
}

}  // namespace

float gapToRectangle(Vec2 lo, Vec2 hi, const Vec2* pts, size_t n, float radius, float within) {
  return n == 4 ? gapToRectangleOf<4>(lo, hi, pts, n, radius, within)
                : gapToRectangleOf<0>(lo, hi, pts, n, radius, within);
}

std::optional<float> nearestInSector(Vec2 apex, Vec2 axis, float halfAngle, float range,
                                     const GroundOutline& outline) {
  if (outline.points.empty()) return std::nullopt;
  const Vec2 q = nearestOnCore(apex, outline.points);
  const float gap = length(q - apex) - outline.radius;
  if (gap <= 0) return 0.0f;
  if (gap > range) return std::nullopt;
  // The nearest point of the whole outline, when the sector sees it; otherwise the nearest
  // seen point lies on one of the sector's two edges (the outline and the sector are convex).
  const float cosHalf = cosSinOf(std::min(halfAngle, 90.0f)).c;
  float best = kInf;
  if (dot(q - apex, axis) >= cosHalf * length(q - apex))
    best = gap;
  else
    for (float side : {-1.0f, 1.0f})
      best = std::min(best, rayToOutline(apex, turned(axis, side * halfAngle), outline));
  if (!(best <= range)) return std::nullopt;
  return best;
}

}  // namespace engine
