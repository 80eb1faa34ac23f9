// RGBA colour, components 0..1. Scene files write it as "#RRGGBB" or "#RRGGBBAA".
#pragma once

#include <cstdint>
#include <string>

namespace engine {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
  // Parses "#RRGGBB" / "#RRGGBBAA"; returns false (leaving `out` alone) otherwise.
  static bool parse(const std::string& text, Color& out);
  std::string hex() const;
  uint32_t packedRGBA() const;  // 0xAABBGGRR, as ImGui packs colours
};

}  // namespace engine
