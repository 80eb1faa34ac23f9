// Small vector, quaternion and matrix math for the engine.
//
// Axes and handedness (see docs/conventions.md): world units are metres, Y is up, +Z is an
// object's forward and +X its right, which makes the frame left-handed. Angles in the public
// API are degrees; a positive turn about +Y takes forward (+Z) towards right (+X).
#pragma once

#include <cmath>
#include <string>

namespace engine {

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr bool operator==(const Vec2&) const = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 o) { return *this = *this + o; }
  Vec3& operator-=(Vec3 o) { return *this = *this - o; }
  Vec3& operator*=(float s) { return *this = *this * s; }
  constexpr bool operator==(const Vec3&) const = default;

  static constexpr Vec3 zero() { return {0, 0, 0}; }
  static constexpr Vec3 one() { return {1, 1, 1}; }
  static constexpr Vec3 up() { return {0, 1, 0}; }
  static constexpr Vec3 forward() { return {0, 0, 1}; }
  static constexpr Vec3 right() { return {1, 0, 0}; }
};

constexpr Vec3 operator*(float s, Vec3 v) {
  return v * s;
}
constexpr float dot(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr Vec3 scale(Vec3 a, Vec3 b) {
  return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline float length(Vec3 v) {
  return std::sqrt(dot(v, v));
}
constexpr float lengthSquared(Vec3 v) {
  return dot(v, v);
}
inline float distance(Vec3 a, Vec3 b) {
  return length(a - b);
}
// The unit vector of v, or the zero vector when |v| is not above 1e-5.
Vec3 normalized(Vec3 v);
inline Vec3 lerp(Vec3 a, Vec3 b, float t) {
  return a + (b - a) * t;
}

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quat identity() { return {}; }
  // Rotation of `degrees` about `axis` (need not be unit length; a zero axis gives identity).
  static Quat angleAxis(float degrees, Vec3 axis);
  // Euler angles in degrees, applied about Z, then X, then Y (roll, pitch, yaw).
  static Quat euler(Vec3 degrees);
  static Quat euler(float x, float y, float z) { return euler(Vec3{x, y, z}); }
  // The rotation whose forward (+Z) points along `forward` and whose up is as close to `up`
  // as possible. A zero `forward` gives identity; `forward` parallel to `up` keeps a stable
  // right axis.
  static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());

  // Both are in line: the physics sync, the wheels, the camera and the motion smoothing use
  // them many times a frame.
  constexpr Quat operator*(Quat o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  constexpr Vec3 operator*(Vec3 v) const {  // rotates v: v + 2w(q x v) + 2 q x (q x v)
    const Vec3 q{x, y, z};
    const Vec3 t = cross(q, v) * 2.0f;
    return v + t * w + cross(q, t);
  }
  constexpr Quat conjugate() const { return {-x, -y, -z, w}; }
  Quat normalized() const;
  // Euler angles in degrees (0..360), the inverse of euler() up to equivalent angles.
  Vec3 eulerAngles() const;
  constexpr bool operator==(const Quat&) const = default;
};

constexpr float dot(Quat a, Quat b) {
  return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
// Spherical interpolation along the shorter arc; t is clamped to 0..1.
Quat slerp(Quat a, Quat b, float t);
// Angle in degrees between two rotations.
float angleBetween(Quat a, Quat b);

// Column-major 4x4 matrix, as OpenGL expects it: m[column * 4 + row].
struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  static Mat4 identity() { return {}; }
  static Mat4 translation(Vec3 t);
  static Mat4 rotation(Quat q);
  static Mat4 scaling(Vec3 s);
  static Mat4 trs(Vec3 t, Quat r, Vec3 s);
  // Left-handed perspective: the camera looks along +Z of its view space; depth maps to -1..1.
  static Mat4 perspective(float fovYDegrees, float aspect, float zNear, float zFar);
  static Mat4 orthographic(float left, float right, float bottom, float top, float zNear,
                           float zFar);
  // View matrix of a camera at `eye` with rotation `rot` (forward +Z, up +Y).
  static Mat4 view(Vec3 eye, Quat rot);
  Mat4 operator*(const Mat4& o) const;
  Vec3 transformPoint(Vec3 p) const;
  Vec3 transformVector(Vec3 v) const;
  Mat4 inverse() const;  // general inverse; identity when singular
  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }
};

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;

// std::fmod(x, y), the same bits, in a few instructions: the quotient's whole part is taken in
// double, where it and its product with y come out exact. The library's works along the
// quotient's bits, which costs many times as much where a wheel's turn or a heading is wrapped
// every step or frame.
float fmodOf(float x, float y);
// Degrees brought into -180..180.
inline float wrapDegrees(float a) {
  a = fmodOf(a + 180.0f, 360.0f);
  if (a < 0) a += 360.0f;
  return a - 180.0f;
}

inline float clamp01(float v) {
  return v < 0 ? 0 : (v > 1 ? 1 : v);
}

}  // namespace engine
