// std::from_chars for float, where the standard library has it, and an equivalent where it
// does not (the browser build's library has only the integer overloads). Same contract: no
// leading space or '+', no hexadecimal, `ptr` just past the number read, errc on failure.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

namespace engine {

inline std::from_chars_result floatFromChars(const char* first, const char* last, float& value) {
#if defined(__cpp_lib_to_chars) || !defined(__EMSCRIPTEN__)
  return std::from_chars(first, last, value);
#else
  if (first == last || *first == '+' || static_cast<unsigned char>(*first) <= ' ')
    return {first, std::errc::invalid_argument};
  // Up to an 'x': from_chars reads the "0" of "0x1" and stops, strtof would read hexadecimal.
  const std::string text(first, std::find_if(first, last, [](char c) { return c == 'x' || c == 'X'; }));
  char* end = nullptr;
  const float v = std::strtof(text.c_str(), &end);
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  value = v;
  return {first + (end - text.c_str()), std::errc()};
#endif
}

}  // namespace engine
