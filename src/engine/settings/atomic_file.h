// Writing a whole small file so that a crash or a full disk leaves either its old content or
// its new content, never a mix: a temporary file beside it is written, synced to disk and
// renamed over it.
#pragma once

#include <filesystem>
#include <string>

namespace engine {

// Replaces `file` with `content` (creating its folder when needed). Returns false with
// `error` saying which step failed and why; the old file is then untouched.
bool writeFileAtomically(const std::filesystem::path& file, const std::string& content,
                         std::string* error);

// Copies `file` beside itself as "<file>.damaged" (or ".damaged-2", ...), so a file that is
// about to be rewritten can still be looked at. Returns the copy's path, or an empty path with
// `error` set.
std::filesystem::path keepDamagedCopy(const std::filesystem::path& file, std::string* error);

}  // namespace engine
