#include "engine/settings/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

bool writeFileAtomically(const std::filesystem::path& file, const std::string& content,
                         std::string* error) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  auto fail = [&](const char* step, int err) {
    *error = std::string(step) + ": " + std::strerror(err);
    ::unlink(tmp.c_str());
    return false;
  };
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return fail("open", errno);
  size_t done = 0;
  while (done < content.size()) {
    ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      return fail("write", e);
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) {
    int e = errno;
    ::close(fd);
    return fail("fsync", e);
  }
  if (::close(fd) != 0) return fail("close", errno);
  if (::rename(tmp.c_str(), file.c_str()) != 0) return fail("rename", errno);
  return true;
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
