#include "engine/core/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {

namespace {

std::string errnoText(const char* what, int e) {
  return std::string(what) + ": " + std::strerror(e);
}

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

FileRead readRegularFile(const std::filesystem::path& file, size_t maxBytes) {
  FileRead r;
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever.
  Fd in{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (in.fd < 0) {
    if (errno == ENOENT) {
      r.status = FileRead::Status::Missing;
    } else {
      r.error = errnoText("open", errno);
    }
    return r;
  }
  struct stat st {};
  if (::fstat(in.fd, &st) != 0) {
    r.error = errnoText("stat", errno);
    return r;
  }
  if (!S_ISREG(st.st_mode)) {
    r.error = S_ISDIR(st.st_mode) ? "a directory, not a file" : "not a regular file";
    return r;
  }
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    r.error = "larger than the limit of " + std::to_string(maxBytes) + " bytes";
    return r;
  }
  // Read at most one byte past the limit: a file that grows while it is read is refused too.
  std::string content;
  content.resize(static_cast<size_t>(st.st_size) + 1);
  size_t done = 0;
  for (;;) {
    if (done == content.size()) {
      if (content.size() > maxBytes) {
        r.error = "larger than the limit of " + std::to_string(maxBytes) + " bytes";
        return r;
      }
      content.resize(std::min(maxBytes + 1, content.size() * 2 + 4096));
    }
    ssize_t n = ::read(in.fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      r.error = errnoText("read", errno);
      return r;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  content.resize(done);
  r.status = FileRead::Status::Ok;
  r.content = std::move(content);
  return r;
}

std::string replaceFile(const std::filesystem::path& file, std::string_view content,
                        unsigned mode) {
  std::error_code ec;
  const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : ".";
  std::filesystem::create_directories(dir, ec);
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  // A stale temporary file (a crash mid-write) or a link planted at its name goes first;
  // unlink removes a link itself, never its target.
  if (::unlink(tmp.c_str()) != 0 && errno != ENOENT && errno != EISDIR)
    return errnoText("remove stale temporary file", errno);

  auto fail = [&](const std::string& what, bool created) {
    if (created) ::unlink(tmp.c_str());
    return what;
  };
  // O_EXCL with O_NOFOLLOW: if anything appeared at the name since the unlink, the open fails
  // instead of writing through it.
  Fd out{::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                static_cast<mode_t>(mode))};
  if (out.fd < 0) return fail(errnoText("open", errno), false);
  size_t done = 0;
  while (done < content.size()) {
    ssize_t n = ::write(out.fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errnoText("write", errno), true);
    }
    done += static_cast<size_t>(n);
  }
  if (flushToStorage(out.fd) != 0) return fail(errnoText("fsync", errno), true);
  int closed = ::close(out.fd);
  out.fd = -1;
  if (closed != 0) return fail(errnoText("close", errno), true);
  if (::rename(tmp.c_str(), file.c_str()) != 0) return fail(errnoText("rename", errno), true);
  // The rename itself lives in the directory: flush it too, or a power cut can undo it.
  Fd d{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (d.fd >= 0) flushToStorage(d.fd);
  return {};
}

int flushToStorage(int fd) {
#ifdef __EMSCRIPTEN__
  (void)fd;
  return 0;
#else
  return ::fsync(fd);
#endif
}

}  // namespace engine
