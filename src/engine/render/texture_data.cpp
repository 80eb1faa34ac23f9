/*
 * Paints a fixed set of square surface textures from arithmetic alone and adds their mipmaps. Each
 * painter maps a pixel to a float colour, mixing base colours with lattice noise, per-pixel grain
 * or line masks; the randomness comes from one seeded hash, so the result does not depend on
 * thread order. A table pairs painters with names, and a texture's position there is its index for
 * lookup, for building and in the full set. Outside a browser the full set is built with one
 * thread per texture, so painters share only constant data.
 */
#include "engine/render/texture_data.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <thread>
#include <vector>

namespace engine {
namespace {

struct Rgb {
  float r, g, b;
  Rgb operator*(float s) const { return {r * s, g * s, b * s}; }
  Rgb operator+(Rgb o) const { return {r + o.r, g + o.g, b + o.b}; }
};

Rgb mix(Rgb a, Rgb b, float t) {
  return a * (1 - t) + b * t;
}

// Floor rather than truncation keeps the result from 0 up to 1 for negative input too: -0.25 gives
// 0.75.
float fract(float v) {
  return v - std::floor(v);
}

// Eases from 0 at edge0 to 1 at edge1, flat at both ends: a quarter of the way gives 0.156. The
// edges must differ, since their distance is the divisor.
float smooth01(float edge0, float edge1, float x) {
  float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Unsigned arithmetic wraps by definition, so the same point and seed give the same bits on every
// platform.
uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}

// Smooth tileable value noise: random values on a lattice of `cells` x `cells` points that
// wraps around the texture, eased between them. The lattice is worked out once per octave.
class Noise {
 public:
  // `octaves` layers from `cells` lattice cells across, each twice as fine and half as strong.
  Noise(int cells, int octaves, uint32_t seed) {
    // Cells double per octave, and the finest count must still divide kTextureSize or sample()
    // would index outside the lattice. Starting at 8 with 4 octaves ends at 64.
    for (int o = 0; o < octaves; ++o, cells *= 2) {
      Octave oct;
      oct.cells = cells;
      oct.amplitude = std::ldexp(0.5f, -o);
      oct.values.resize(static_cast<size_t>(cells) * cells);
      for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x)
          oct.values[static_cast<size_t>(y) * cells + x] =
              static_cast<float>(hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                                      seed + static_cast<uint32_t>(o)) &
                                 0xffffu) /
              65535.0f;
      total_ += oct.amplitude;
      octaves_.push_back(std::move(oct));
    }
  }
  // -0.5..0.5 around zero at pixel (px, py).
  float at(int px, int py) const {
    float sum = 0;
    for (const Octave& o : octaves_) sum += (o.sample(px, py) - 0.5f) * o.amplitude;
    // Dividing by the summed amplitudes bounds the quotient by 0.5 whatever the octave count; the
    // last factor halves that, so results stay within 0.25 of zero.
    return sum / total_ * 0.5f;
  }

 private:
  struct Octave {
    int cells;
    float amplitude;
    std::vector<float> values;
    float sample(int px, int py) const {
      const int span = kTextureSize / cells;  // pixels per cell (cells divide the size)
      int x0 = px / span, y0 = py / span;
      float tx = static_cast<float>(px - x0 * span) / span;
      float ty = static_cast<float>(py - y0 * span) / span;
      // Easing the fractions flattens the slope at lattice points, which would otherwise show as
      // creases along cell borders.
      tx = tx * tx * (3 - 2 * tx);
      ty = ty * ty * (3 - 2 * ty);
      // The neighbour past the last cell is cell 0, so the right and bottom edges blend into the
      // left and top of the next repeat.
      int x1 = (x0 + 1) % cells, y1 = (y0 + 1) % cells;
      auto v = [&](int x, int y) { return values[static_cast<size_t>(y) * cells + x]; };
      float a = v(x0, y0), b = v(x1, y0), c = v(x0, y1), d = v(x1, y1);
      return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
    }
  };
  std::vector<Octave> octaves_;
  float total_ = 0;
};

float grain(int px, int py, uint32_t seed) {
  return static_cast<float>(hash(static_cast<uint32_t>(px), static_cast<uint32_t>(py), seed) &
                            0xffu) /
             255.0f -
         0.5f;
}

// Shared by asphalt, bayLines and hatching, whose threads may arrive here together; C++ builds a
// function-local static once and makes the others wait.
const Noise& asphaltNoise() {
  static const Noise n(8, 4, 11);
  return n;
}

Rgb asphalt(int x, int y) {
  float n = asphaltNoise().at(x, y) * 0.10f + grain(x, y, 12) * 0.07f;
  // Grain runs from -0.5 to 0.5 in 256 steps, so only the top 11 values pass 0.46: about 4% of
  // pixels become light specks.
  float speck = grain(x, y, 13) > 0.46f ? 0.10f : 0.0f;
  float v = 0.34f + n + speck;
  return {v * 0.97f, v, v * 1.04f};
}

Rgb concrete(int x, int y) {
  static const Noise noise(8, 4, 21);
  float n = noise.at(x, y) * 0.08f + grain(x, y, 22) * 0.04f;
  Rgb c = Rgb{0.72f, 0.71f, 0.68f} + Rgb{n, n, n};
  // Joints are the first two pixels of each half, so a repeated tile shows an even grid of two
  // slabs each way.
  int jx = x % (kTextureSize / 2), jy = y % (kTextureSize / 2);
  bool joint = jx < 2 || jy < 2;
  return joint ? c * 0.72f : c;
}

Rgb bayLines(int x, int y) {
  Rgb base = asphalt(x, y);
  float u = (static_cast<float>(x) + 0.5f) / kTextureSize;
  float v = (static_cast<float>(y) + 0.5f) / kTextureSize;
  // Each tile paints only its half of a side line; tiles laid side by side complete it. Paint is
  // full up to u = 0.016 and gone at 0.022.
  const float half = 0.022f;  // half a line along each side edge
  float side =
      std::max(1 - smooth01(half - 0.006f, half, u), smooth01(1 - half, 1 - half + 0.006f, u));
  float back = smooth01(0.955f, 0.962f, v) * (1 - smooth01(0.994f, 1.0f, v));
  // The maximum, not the sum, keeps the mask at 1 where the side and back lines cross.
  float paint = std::max(side, back);
  // Paint wears a little where tyres roll over it.
  static const Noise noise(16, 3, 31);
  float wear = 0.85f + noise.at(x, y) * 0.5f;
  Rgb white = Rgb{0.93f, 0.93f, 0.90f} * std::clamp(wear, 0.0f, 1.0f);
  return mix(base, white, paint);
}

Rgb grass(int x, int y) {
  static const Noise noise(4, 5, 41);
  float n = noise.at(x, y);
  Rgb light{0.42f, 0.66f, 0.27f}, dark{0.27f, 0.50f, 0.19f};
  Rgb c = mix(dark, light, std::clamp(0.5f + n * 1.6f, 0.0f, 1.0f));
  // Short blades: a brighter or darker streak a few pixels tall.
  float blade = grain(x, y / 4, 42);
  if (blade > 0.42f) c = c * 1.12f;
  if (blade < -0.44f) c = c * 0.86f;
  return c;
}

Rgb kerb(int x, int y) {
  float n = grain(x, y, 51) * 0.04f;
  bool red = x < kTextureSize / 2;
  Rgb c = red ? Rgb{0.80f, 0.17f, 0.15f} : Rgb{0.94f, 0.94f, 0.92f};
  return c + Rgb{n, n, n};
}

Rgb hazard(int x, int y) {
  float u = static_cast<float>(x) / kTextureSize, v = static_cast<float>(y) / kTextureSize;
  // Four stripe pairs along each axis: u + v = 0 is yellow, 0.125 dark and 0.25 yellow again. The
  // whole number of pairs lets the stripes continue across tile edges.
  bool yellow = fract((u + v) * 4) < 0.5f;
  float n = grain(x, y, 61) * 0.03f;
  Rgb c = yellow ? Rgb{0.96f, 0.78f, 0.12f} : Rgb{0.13f, 0.13f, 0.14f};
  return c + Rgb{n, n, n};
}

Rgb arrows(int x, int y) {
  float u = (static_cast<float>(x) + 0.5f) / kTextureSize;
  float v = (static_cast<float>(y) + 0.5f) / kTextureSize;
  float across = std::fabs(u - 0.5f);
  // Two chevrons per tile. A line of equal band has v falling as the distance from the centre
  // grows, so the tips point towards higher v.
  float band = fract(2 * (v + across * 0.8f));
  float on = (1 - smooth01(0.30f, 0.32f, band)) * smooth01(0.0f, 0.02f, band) *
             (1 - smooth01(0.33f, 0.35f, across));
  Rgb base = Rgb{0.24f, 0.25f, 0.27f} + Rgb{1, 1, 1} * (grain(x, y, 71) * 0.04f);
  return mix(base, Rgb{0.95f, 0.95f, 0.93f}, on);
}

Rgb facade(int x, int y) {
  const int cell = kTextureSize / 4;
  int cx = x % cell, cy = y % cell;
  static const Noise noise(8, 3, 81);
  float n = noise.at(x, y) * 0.05f;
  Rgb wall = Rgb{0.86f, 0.80f, 0.70f} + Rgb{n, n, n};
  bool frame = cx >= 14 && cx < cell - 14 && cy >= 12 && cy < cell - 10;
  // The pane lies three pixels inside the frame, so it must be tested first or the frame colour
  // would cover it.
  bool glass = cx >= 17 && cx < cell - 17 && cy >= 15 && cy < cell - 13;
  if (glass) {
    // Sky reflected brighter towards the top of each pane.
    float t = static_cast<float>(cy - 15) / static_cast<float>(cell - 28);
    return mix(Rgb{0.20f, 0.30f, 0.42f}, Rgb{0.45f, 0.58f, 0.70f}, t);
  }
  if (frame) return Rgb{0.93f, 0.93f, 0.92f};
  return wall;
}

// Pavement flags: a staggered bond of square-ish slabs, each a shade of its own.
Rgb paving(int x, int y) {
  const int slab = kTextureSize / 4;
  int row = y / slab;
  int sx = x + (row % 2) * (slab / 2);
  // An odd row's shift pushes its last half slab into column 4; wrapping that to 0 gives both
  // halves of the slab crossing the tile edge the same shade.
  int col = (sx / slab) % 4;
  int jx = sx % slab, jy = y % slab;
  float shade = static_cast<float>(hash(static_cast<uint32_t>(col), static_cast<uint32_t>(row), 91) &
                                   0xffu) /
                    255.0f * 0.08f -
                0.04f;
  float n = grain(x, y, 92) * 0.05f;
  Rgb c = Rgb{0.70f, 0.68f, 0.64f} + Rgb{1, 1, 1} * (shade + n);
  bool joint = jx < 2 || jy < 2;
  return joint ? c * 0.62f : c;
}

// Brickwork: eight courses per tile in running bond, mortar between, each brick its own red.
Rgb brick(int x, int y) {
  const int course = kTextureSize / 8, length = kTextureSize / 4;
  int row = y / course;
  int bx = x + (row % 2) * (length / 2);
  int col = (bx / length) % 4;
  int jx = bx % length, jy = y % course;
  // Mortar returns before the brick shade is worked out; it takes the first three pixels of each
  // brick's length and course.
  if (jx < 3 || jy < 3) return Rgb{0.74f, 0.71f, 0.66f} + Rgb{1, 1, 1} * (grain(x, y, 101) * 0.04f);
  float shade = static_cast<float>(hash(static_cast<uint32_t>(col), static_cast<uint32_t>(row), 102) &
                                   0xffu) /
                255.0f;
  Rgb c = mix(Rgb{0.55f, 0.24f, 0.17f}, Rgb{0.68f, 0.35f, 0.24f}, shade);
  return c + Rgb{1, 1, 1} * (grain(x, y, 103) * 0.05f);
}

// Corrugated sheet steel (a container's side): ridges across U, lit on one flank, with patches
// of rust-coloured grime.
Rgb corrugated(int x, int y) {
  float u = (static_cast<float>(x) + 0.5f) / kTextureSize;
  // Sixteen full waves across the tile, so the ridges meet at its edges; brightness swings between
  // 0.6 and 1.0.
  float ridge = 0.80f + 0.20f * std::sin(u * 16 * 2 * 3.14159265f);
  static const Noise noise(8, 3, 111);
  // The offset and clamp leave areas of low noise bare and cap the grime at 35%, so the steel
  // shows through everywhere.
  float grime = std::clamp(noise.at(x, y) * 1.6f + 0.08f, 0.0f, 0.35f);
  Rgb c = mix(Rgb{0.92f, 0.92f, 0.92f}, Rgb{0.55f, 0.42f, 0.32f}, grime);
  return c * ridge;
}

// Painted hatching on asphalt (a no-parking or keep-clear area): diagonal white stripes.
Rgb hatching(int x, int y) {
  Rgb base = asphalt(x, y);
  float u = (static_cast<float>(x) + 0.5f) / kTextureSize;
  float v = (static_cast<float>(y) + 0.5f) / kTextureSize;
  float band = fract((u + v) * 4);
  float paint = smooth01(0.0f, 0.02f, band) * (1 - smooth01(0.30f, 0.32f, band));
  static const Noise noise(16, 3, 121);
  float wear = std::clamp(0.85f + noise.at(x, y) * 0.5f, 0.0f, 1.0f);
  return mix(base, Rgb{0.93f, 0.93f, 0.90f} * wear, paint);
}

using Painter = Rgb (*)(int, int);
struct Entry {
  const char* name;
  Painter paint;
};
// Order matters: an entry's position is the index that callers look up and build by, so inserting
// or moving one renumbers those after it.
const Entry kTextures[] = {{"asphalt", asphalt}, {"concrete", concrete}, {"bay-lines", bayLines},
                           {"grass", grass},     {"kerb", kerb},         {"hazard", hazard},
                           {"arrows", arrows},   {"facade", facade},   {"paving", paving},
                           {"brick", brick},     {"corrugated", corrugated},
                           {"hatching", hatching}};

// Without the clamp a value just over 1 would wrap to near black: 1.01 rounds to 258, which a byte
// stores as 2.
uint8_t toByte(float v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

const std::vector<std::string>& proceduralTextureNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const Entry& e : kTextures) n.emplace_back(e.name);
    return n;
  }();
  return names;
}

// Names must match exactly; an unknown one gives -1, which buildProceduralTexture() rejects by
// throwing.
int proceduralTextureIndex(std::string_view name) {
  const auto& names = proceduralTextureNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

TextureImage buildProceduralTexture(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kTextures)))
    throw std::out_of_range("no procedural texture number " + std::to_string(index));
  TextureImage img;
  img.width = img.height = kTextureSize;
  img.rgba.resize(static_cast<size_t>(kTextureSize) * kTextureSize * 4);
  Painter paint = kTextures[index].paint;
  for (int y = 0; y < kTextureSize; ++y)
    for (int x = 0; x < kTextureSize; ++x) {
      Rgb c = paint(x, y);
      uint8_t* p = &img.rgba[(static_cast<size_t>(y) * kTextureSize + x) * 4];
      p[0] = toByte(c.r);
      p[1] = toByte(c.g);
      p[2] = toByte(c.b);
      p[3] = 255;
    }
  buildMipmaps(img);
  return img;
}

// Halves the image down to 1x1, each level averaged from the one before: 8x4 gives 4x2, 2x1 and
// 1x1. The full-size image stays out of the list, and old levels are dropped first.
void buildMipmaps(TextureImage& image) {
  image.mipmaps.clear();
  const std::vector<uint8_t>* above = &image.rgba;
  int w = image.width, h = image.height;
  while (w > 1 || h > 1) {
    const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
    std::vector<uint8_t> level(static_cast<size_t>(nw) * nh * 4);
    for (int y = 0; y < nh; ++y)
      for (int x = 0; x < nw; ++x)
        for (int c = 0; c < 4; ++c) {
          int sum = 0;
          for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) {
              // Once a side is down to one pixel, the clamp reads that pixel twice instead of
              // running past the edge.
              int sx = std::min(x * 2 + dx, w - 1), sy = std::min(y * 2 + dy, h - 1);
              sum += (*above)[(static_cast<size_t>(sy) * w + sx) * 4 + c];
            }
          // Adding 2 rounds to nearest; plain division would darken each smaller level a little
          // more.
          level[(static_cast<size_t>(y) * nw + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
        }
    image.mipmaps.push_back(std::move(level));
    // Taken again after each push, because a growing vector moves its elements and leaves the
    // earlier pointer dangling.
    above = &image.mipmaps.back();
    w = nw;
    h = nh;
  }
}

}  // namespace engine

namespace engine {

std::vector<TextureImage> buildAllProceduralTextures() {
  const size_t count = proceduralTextureNames().size();
  // Sized before any thread starts, so each worker fills its own element and the vector never
  // moves under them.
  std::vector<TextureImage> images(count);
#ifdef __EMSCRIPTEN__
  // One thread in a browser page.
  for (size_t i = 0; i < count; ++i) images[i] = buildProceduralTexture(static_cast<int>(i));
#else
  std::vector<std::thread> workers;
  for (size_t i = 0; i < count; ++i)
    workers.emplace_back([&images, i] { images[i] = buildProceduralTexture(static_cast<int>(i)); });
  // Every worker must finish before the images are returned; destroying a thread that was not
  // joined would also end the program.
  for (std::thread& t : workers) t.join();
#endif
  return images;
}

}  // namespace engine
