/*
 * Vector, quaternion and 4x4 matrix arithmetic for transforms and cameras. Angles come in and go
 * out in degrees and are converted to radians only around the trigonometric calls. Matrices are
 * stored by columns and multiply column vectors, so in a product the right-hand factor acts first,
 * as it does with quaternions. Degenerate input mostly falls back to a zero vector or an identity,
 * and several functions rely on that fallback from the ones they call.
 */
#include "engine/core/math.h"

#include <algorithm>

namespace engine {

Vec3 normalized(Vec3 v) {
  // Already of unit length, as most axes asked about are: dividing by 1 would change nothing.
  if (dot(v, v) == 1) return v;
  float len = length(v);
  // Written as a negated test so that a NaN length also gives zero. angleAxis and lookRotation
  // compare with zero to detect an unusable axis.
  if (!(len > 1e-5f)) return Vec3::zero();
  return v / len;
}

float fmodOf(float x, float y) {
  // A zero, infinite or missing operand takes fmod's own rules, and so does a quotient of 2^24
  // or more.
  if (y == 0 || !std::isfinite(x) || !std::isfinite(y)) return std::fmod(x, y);
  const double dx = x, dy = y;
  // Below 2^24 the division's rounding cannot reach a whole number the quotient falls short
  // of: x and y have 24-bit mantissas, so short of one it falls by more than 2^-24, and the
  // division rounds by under 2^-30. The product then needs 48 bits and the difference, the
  // remainder itself, fewer than x's: both exact.
  const double q = std::trunc(dx / dy);
  if (!(std::fabs(q) < 0x1p24)) return std::fmod(x, y);
  const double r = dx - q * dy;
  // The subtraction yields +0 even for negative x, while fmod keeps the sign: -6 by 3 must give
  // -0.
  if (r == 0) return std::copysign(0.0f, x);
  return static_cast<float>(r);
}

Quat Quat::angleAxis(float degrees, Vec3 axis) {
  Vec3 a = engine::normalized(axis);
  // Without this a zero axis would give (0, 0, 0, cos(half)), which is not a unit quaternion.
  if (a == Vec3::zero()) return identity();
  // A quaternion stores half the angle: 90 degrees about up gives about (0, 0.707, 0, 0.707).
  float half = degrees * kDegToRad * 0.5f;
  float s = std::sin(half);
  return {a.x * s, a.y * s, a.z * s, std::cos(half)};
}

// The rightmost factor acts first: roll about z, then pitch about x, then yaw about y. eulerAngles
// undoes exactly this order.
Quat Quat::euler(Vec3 d) {
  return angleAxis(d.y, Vec3::up()) * angleAxis(d.x, Vec3::right()) *
         angleAxis(d.z, Vec3::forward());
}

Quat Quat::normalized() const {
  const float d = dot(*this, *this);
  // Already of unit length (a turn put together from others often is): the same bits.
  if (d == 1) return *this;
  float len = std::sqrt(d);
  if (!(len > 1e-12f)) return identity();
  return {x / len, y / len, z / len, w / len};
}

// Each branch takes the root for a component that is well away from zero and derives the others by
// dividing by s, four times that component. A half turn about x has diagonal 1, -1, -1 and trace
// -1, so the second branch gets s = 4 and the result (1, 0, 0, 0).
static Quat fromBasis(Vec3 r, Vec3 u, Vec3 f) {
  // Columns r, u, f of a rotation matrix to a quaternion.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = engine::normalized(forward);
  if (f == Vec3::zero()) return identity();
  Vec3 r = engine::normalized(cross(up, f));
  if (r == Vec3::zero()) {
    // Looking straight along `up`: keep world right (or forward) as the right axis.
    r = engine::normalized(cross(Vec3::forward(), f));
    // Needed when `up` is itself along world forward or is zero: the view direction can then be
    // parallel to the first substitute too.
    if (r == Vec3::zero()) r = engine::normalized(cross(Vec3::right(), f));
  }
  // f and r are perpendicular unit vectors, so u needs no normalizing. The caller's `up` only
  // settles the roll and need not be perpendicular to `forward`.
  Vec3 u = cross(f, r);
  return fromBasis(r, u, f);
}

Vec3 Quat::eulerAngles() const {
  // Inverse of q = Y * X * Z.
  Quat q = normalized();
  Vec3 r = q * Vec3::right(), u = q * Vec3::up(), f = q * Vec3::forward();
  // Rounding can push the value just past 1, where asin would return NaN.
  float sinX = std::clamp(-f.y, -1.0f, 1.0f);
  float ex = std::asin(sinX);
  float ey, ez;
  if (std::fabs(sinX) < 0.9999f) {
    ey = std::atan2(f.x, f.z);
    ez = std::atan2(r.y, u.y);
  } else {
    // Within about a degree of straight up or down, yaw and roll turn about nearly the same axis
    // and f.x and f.z almost vanish. Roll is fixed at 0 and yaw is read from the right axis
    // instead.
    ey = std::atan2(-r.z, r.x);
    ez = 0;
  }
  // fmod keeps the sign, so negative angles are shifted up: -90 becomes 270.
  auto wrap = [](float deg) {
    deg = std::fmod(deg, 360.0f);
    return deg < 0 ? deg + 360.0f : deg;
  };
  return {wrap(ex * kRadToDeg), wrap(ey * kRadToDeg), wrap(ez * kRadToDeg)};
}

// Expects unit quaternions; t is clamped, so it never extrapolates.
Quat slerp(Quat a, Quat b, float t) {
  t = clamp01(t);
  float cosTheta = dot(a, b);
  // q and -q are the same rotation; flipping one makes the blend take the shorter way round.
  if (cosTheta < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    cosTheta = -cosTheta;
  }
  // For nearly equal rotations sinTheta approaches 0 and the division below would lose precision,
  // so a straight blend, normalized again, is used.
  if (cosTheta > 0.9995f) {
    Quat q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
           a.w + (b.w - a.w) * t};
    return q.normalized();
  }
  float theta = std::acos(cosTheta);
  float sinTheta = std::sin(theta);
  float wa = std::sin((1 - t) * theta) / sinTheta;
  float wb = std::sin(t * theta) / sinTheta;
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
      .normalized();
}

// The dot product is the cosine of half the angle, hence the doubling. The absolute value treats q
// and -q as equal, and the cap at 1 keeps acos from returning NaN.
float angleBetween(Quat a, Quat b) {
  float d = std::min(std::fabs(dot(a.normalized(), b.normalized())), 1.0f);
  return 2.0f * std::acos(d) * kRadToDeg;
}

// Sets only the last column and relies on a default Mat4 being the identity, as rotation, scaling,
// trs and orthographic also do.
Mat4 Mat4::translation(Vec3 t) {
  Mat4 r;
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  return r;
}

Mat4 Mat4::rotation(Quat q) {
  Vec3 c0 = q * Vec3::right(), c1 = q * Vec3::up(), c2 = q * Vec3::forward();
  Mat4 r;
  r.m[0] = c0.x, r.m[1] = c0.y, r.m[2] = c0.z;
  r.m[4] = c1.x, r.m[5] = c1.y, r.m[6] = c1.z;
  r.m[8] = c2.x, r.m[9] = c2.y, r.m[10] = c2.z;
  return r;
}

Mat4 Mat4::scaling(Vec3 s) {
  Mat4 r;
  r.m[0] = s.x;
  r.m[5] = s.y;
  r.m[10] = s.z;
  return r;
}

// Equals translation * rotation * scaling without the two products. With no rotation, s.x = 2 and
// t.x = 5, the point (1, 0, 0) goes to 2 + 5 = 7 on x.
Mat4 Mat4::trs(Vec3 t, Quat q, Vec3 s) {
  Vec3 c0 = q * Vec3::right() * s.x, c1 = q * Vec3::up() * s.y, c2 = q * Vec3::forward() * s.z;
  Mat4 r;
  r.m[0] = c0.x, r.m[1] = c0.y, r.m[2] = c0.z;
  r.m[4] = c1.x, r.m[5] = c1.y, r.m[6] = c1.z;
  r.m[8] = c2.x, r.m[9] = c2.y, r.m[10] = c2.z;
  r.m[12] = t.x, r.m[13] = t.y, r.m[14] = t.z;
  return r;
}

// Looks along +z: w receives z, and after the divide depth n maps to -1 and f to 1. The matrix is
// cleared first because the default's 1 in the last corner would be added to w. n and f must
// differ, and aspect must not be 0.
Mat4 Mat4::perspective(float fovY, float aspect, float n, float f) {
  float t = 1.0f / std::tan(fovY * kDegToRad * 0.5f);
  Mat4 r;
  for (float& v : r.m) v = 0;
  r.at(0, 0) = t / aspect;
  r.at(1, 1) = t;
  r.at(2, 2) = (f + n) / (f - n);
  r.at(2, 3) = -2.0f * f * n / (f - n);
  r.at(3, 2) = 1.0f;
  return r;
}

// Maps each range to -1..1; with l = 0 and rt = 800, x = 200 gives 0.5 - 1 = -0.5. The two ends of
// a range must differ.
Mat4 Mat4::orthographic(float l, float rt, float b, float t, float n, float f) {
  Mat4 r;
  r.at(0, 0) = 2.0f / (rt - l);
  r.at(1, 1) = 2.0f / (t - b);
  r.at(2, 2) = 2.0f / (f - n);
  r.at(0, 3) = -(rt + l) / (rt - l);
  r.at(1, 3) = -(t + b) / (t - b);
  r.at(2, 3) = -(f + n) / (f - n);
  return r;
}

// Inverse of the camera's pose: moves the eye to the origin, then undoes its rotation. The
// conjugate is the inverse only for a unit `rot`.
Mat4 Mat4::view(Vec3 eye, Quat rot) {
  return rotation(rot.conjugate()) * translation(-eye);
}

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int rw = 0; rw < 4; ++rw) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += at(rw, k) * o.at(k, c);
      r.at(rw, c) = s;
    }
  return r;
}

// Takes w as 1 and ignores the bottom row, so no perspective divide happens here.
Vec3 Mat4::transformPoint(Vec3 p) const {
  return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
          at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
          at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

// Leaves out the translation column, as directions have no position; scale still applies.
Vec3 Mat4::transformVector(Vec3 v) const {
  return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z,
          at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
          at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

// General inverse by cofactors: `inv` is filled with the transposed cofactors, then divided by the
// determinant, so projections can be inverted as well as transforms.
Mat4 Mat4::inverse() const {
  const float* a = m;
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
           a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
            a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
           a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // Expands along the first column, reusing four cofactors already computed.
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  // A matrix that cannot be inverted, such as one with a zero scale, gives the identity instead of
  // infinities. The limit is absolute: a uniform scale of 1e-7 has determinant 1e-21 and also ends
  // here.
  if (std::fabs(det) < 1e-20f) return identity();
  Mat4 r;
  for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
  return r;
}

}  // namespace engine
