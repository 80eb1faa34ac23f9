#include "engine/settings/atomic_file.h"

#include "engine/core/safe_file.h"

namespace engine {

bool writeFileAtomically(const std::filesystem::path& file, const std::string& content,
                         std::string* error) {
  // The core's one safe replacement: a temporary file that cannot follow a planted link,
  // synced, renamed over the old one, and the folder synced after.
  std::string why = replaceFile(file, content, 0600);
  if (why.empty()) return true;
  *error = why;
  return false;
}

std::filesystem::path keepDamagedCopy(const std::filesystem::path& file, std::string* error) {
  std::error_code ec;
  std::filesystem::path copy = file;
  copy += ".damaged";
  for (int n = 2; std::filesystem::exists(copy, ec); ++n) {
    copy = file;
    copy += ".damaged-" + std::to_string(n);
  }
  if (!std::filesystem::copy_file(file, copy, ec)) {
    *error = ec ? ec.message() : "not copied";
    return {};
  }
  return copy;
}

}  // namespace engine
