/*
 * Converts colours between float components, hex text and a packed 32-bit integer. Output goes
 * through byte(), which clamps to 0..1 and rounds to the nearest of 256 levels, so 0.5 becomes 128
 * ("80" in hex).
 */
#include "engine/core/color.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace engine {

bool Color::parse(const std::string& text, Color& out) {
  if (text.size() != 7 && text.size() != 9) return false;
  if (text[0] != '#') return false;
  // Alpha keeps this 1 when the text has six digits, as the loop then fills three parts.
  float parts[4] = {1, 1, 1, 1};
  for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
    int v = 0;
    const char* b = text.data() + 1 + i * 2;
    auto [p, ec] = std::from_chars(b, b + 2, v, 16);
    if (ec != std::errc() || p != b + 2) return false;
    parts[i] = v / 255.0f;
  }
  out = {parts[0], parts[1], parts[2], parts[3]};
  return true;
}

static int byte(float v) {
  v = v < 0 ? 0 : (v > 1 ? 1 : v);
  return static_cast<int>(std::lround(v * 255));
}

std::string Color::hex() const {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", byte(r), byte(g), byte(b), byte(a));
  return buf;
}

uint32_t Color::packedRGBA() const {
  return static_cast<uint32_t>(byte(r)) | static_cast<uint32_t>(byte(g)) << 8 |
         static_cast<uint32_t>(byte(b)) << 16 | static_cast<uint32_t>(byte(a)) << 24;
}

}  // namespace engine
