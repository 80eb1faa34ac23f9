/*
 * Reads JSON in three stages: the file's bytes under a size limit, a scan of nesting depth, then
 * the nlohmann parse. The scan has to come first because the parser recurses. Failures of the
 * read, the scan and the parse leave as JsonFileError, with the library's own exceptions reworded
 * on the way.
 */
#include "engine/core/json_file.h"

#include "engine/core/safe_file.h"

namespace engine {

namespace {

// The byte at which `text` first nests deeper than `limit` arrays and objects, or npos.
size_t tooDeepAt(const std::string& text, int limit) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the escaped character, so the quote in "\"[" neither ends the string nor lets its
      // bracket count.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return i;
    } else if (c == ']' || c == '}') {
      // May go below zero on a stray closing bracket; the parser rejects such text at that
      // bracket.
      --depth;
    }
  }
  return std::string::npos;
}

}  // namespace

std::string lineColumn(const std::string& text, size_t byte) {
  size_t line = 1, col = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

nlohmann::json parseJsonText(const std::string& text, const std::string& where, int maxDepth) {
  if (size_t at = tooDeepAt(text, maxDepth); at != std::string::npos)
    throw JsonFileError(where + ": nested deeper than " + std::to_string(maxDepth) +
                        " levels at " + lineColumn(text, at));
  // The parse_error handler must precede the general one, its base class, or the position would be
  // lost.
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    std::string msg = e.what();
    // nlohmann's text starts "[json.exception.parse_error.101] parse error at ...: ".
    size_t colon = msg.find(": ", msg.find("parse error"));
    std::string detail = colon == std::string::npos ? msg : msg.substr(colon + 2);
    throw JsonFileError(where + ": not valid JSON at " + lineColumn(text, e.byte) + ": " + detail);
  } catch (const nlohmann::json::exception& e) {
    // A number too large for a double ("1e400") is an out_of_range error, without a position.
    std::string msg = e.what();
    size_t close = msg.find("] ");
    throw JsonFileError(where + ": not valid JSON: " +
                        (close == std::string::npos ? msg : msg.substr(close + 2)));
  }
}

nlohmann::json readJsonFile(const std::filesystem::path& file, size_t maxBytes, int maxDepth) {
  FileRead read = readRegularFile(file, maxBytes);
  if (read.status == FileRead::Status::Missing)
    throw JsonFileError(file.string() + ": cannot be read: no such file");
  if (!read.ok()) throw JsonFileError(file.string() + ": cannot be read: " + read.error);
  return parseJsonText(read.content, file.string(), maxDepth);
}

}  // namespace engine
