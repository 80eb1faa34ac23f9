// JSON data files (scenes, prefabs, materials, window size) read safely: a regular file of at
// most a size limit (see safe_file.h), nested no deeper than a depth limit, and every failure
// a message that names the file and the place in it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace engine {

// Thrown with the whole message: "FILE: not valid JSON at line 3, column 7: ...".
struct JsonFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

constexpr size_t kMaxJsonFileBytes = 32u << 20;
// Deeper than any file the game writes by far; the parser and the values it builds recurse
// once per level, so the limit is checked before parsing.
constexpr int kMaxJsonDepth = 512;

// Parses `text`; `where` starts every message (usually the file's path).
nlohmann::json parseJsonText(const std::string& text, const std::string& where,
                             int maxDepth = kMaxJsonDepth);
// Reads and parses `file`; a missing file is "FILE: cannot be read: no such file".
nlohmann::json readJsonFile(const std::filesystem::path& file,
                            size_t maxBytes = kMaxJsonFileBytes, int maxDepth = kMaxJsonDepth);

// "line L, column C" of byte `byte` of `text` (both from 1).
std::string lineColumn(const std::string& text, size_t byte);

}  // namespace engine
