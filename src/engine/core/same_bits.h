// Whether two values hold the same bits: for a kept result that is reused only for exactly the
// inputs it was worked out from (0 and -0 differ, a NaN equals itself), where == on floats
// would say otherwise. For plain values without padding (floats, vectors of floats, boxes).
#pragma once

#include <cstring>
#include <span>
#include <type_traits>

namespace engine {

template <typename T>
bool sameBits(const T& a, const T& b) {
  static_assert(std::is_trivially_copyable_v<T>);
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The same for two runs of values: as many, each the same bits.
template <typename T>
bool sameBits(std::span<const T> a, std::span<const T> b) {
  static_assert(std::is_trivially_copyable_v<T>);
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size_bytes()) == 0);
}

}  // namespace engine
