#include "app/game_icon.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace app {
namespace {

struct Rgb {
  float r, g, b;
};

// Shapes as signed distances in the icon's unit square (x right, y down, 0..1): negative
// inside, so coverage at an edge is a smooth ramp one sample wide.
float roundedBox(float x, float y, float cx, float cy, float halfW, float halfH, float radius) {
  float qx = std::abs(x - cx) - halfW + radius;
  float qy = std::abs(y - cy) - halfH + radius;
  float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float circle(float x, float y, float cx, float cy, float radius) {
  return std::hypot(x - cx, y - cy) - radius;
}

// The bay: 3 x 6 m of painted lines, open at the bottom, where the car drove in.
constexpr float kBayLeft = 0.27f, kBayRight = 0.73f, kBayTop = 0.17f, kBayBottom = 0.86f;
constexpr float kLine = 0.045f;

struct Sample {
  Rgb colour;
  float alpha;
};

Sample shade(float x, float y, float pixel) {
  auto cover = [pixel](float distance) { return std::clamp(0.5f - distance / pixel, 0.0f, 1.0f); };
  // Asphalt, a little lighter at the top.
  Rgb c{0.17f + 0.06f * (1 - y), 0.23f + 0.07f * (1 - y), 0.33f + 0.08f * (1 - y)};
  auto paint = [&c](Rgb over, float amount) {
    c.r += (over.r - c.r) * amount;
    c.g += (over.g - c.g) * amount;
    c.b += (over.b - c.b) * amount;
  };
  const Rgb white{0.95f, 0.96f, 0.97f}, yellow{0.976f, 0.659f, 0.145f};
  const Rgb body{0.84f, 0.22f, 0.16f}, glass{0.12f, 0.16f, 0.24f};
  const float midY = (kBayTop + kBayBottom) / 2, halfH = (kBayBottom - kBayTop) / 2;
  float lines = std::min(
      {roundedBox(x, y, kBayLeft, midY, kLine / 2, halfH, 0.01f),
       roundedBox(x, y, kBayRight, midY, kLine / 2, halfH, 0.01f),
       roundedBox(x, y, 0.5f, kBayTop, (kBayRight - kBayLeft) / 2 + kLine / 2, kLine / 2, 0.01f)});
  paint(white, cover(lines));
  // The car, seen from above, nose in.
  paint(body, cover(roundedBox(x, y, 0.5f, 0.53f, 0.135f, 0.235f, 0.07f)));
  paint(glass, cover(roundedBox(x, y, 0.5f, 0.42f, 0.1f, 0.055f, 0.03f)));
  paint(glass, cover(roundedBox(x, y, 0.5f, 0.7f, 0.095f, 0.04f, 0.025f)));
  // The four corner markers, over everything, so they stay clear at 16 pixels.
  float markers = std::min(
      {circle(x, y, kBayLeft, kBayTop, 0.075f), circle(x, y, kBayRight, kBayTop, 0.075f),
       circle(x, y, kBayLeft, kBayBottom, 0.075f), circle(x, y, kBayRight, kBayBottom, 0.075f)});
  paint(yellow, cover(markers));
  return {c, cover(roundedBox(x, y, 0.5f, 0.5f, 0.47f, 0.47f, 0.2f))};
}

uint8_t byte(float v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

}  // namespace

std::vector<uint8_t> drawGameIcon(int size) {
  if (size < 1 || size > 1024) throw std::invalid_argument("icon size out of range");
  // 4 x 4 samples a pixel, averaged with their alpha as weight, so edges are smooth and the
  // colour at a soft edge is the shape's, not darkened by the transparent outside.
  constexpr int kSamples = 4;
  const float pixel = 1.0f / static_cast<float>(size);
  const float sampleStep = pixel / kSamples;
  std::vector<uint8_t> out(static_cast<size_t>(size) * size * 4);
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          Sample s = shade((static_cast<float>(px) + (sx + 0.5f) / kSamples) * pixel,
                           (static_cast<float>(py) + (sy + 0.5f) / kSamples) * pixel, sampleStep);
          r += s.colour.r * s.alpha, g += s.colour.g * s.alpha, b += s.colour.b * s.alpha;
          a += s.alpha;
        }
      uint8_t* p = &out[(static_cast<size_t>(py) * size + px) * 4];
      const float n = kSamples * kSamples;
      p[0] = a > 0 ? byte(r / a) : 0;
      p[1] = a > 0 ? byte(g / a) : 0;
      p[2] = a > 0 ? byte(b / a) : 0;
      p[3] = byte(a / n);
    }
  return out;
}

}  // namespace app
