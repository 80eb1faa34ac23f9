// Reading and replacing the small files the game keeps and loads (preferences, settings,
// window size, scenes, prefabs, materials, scripts) without being stalled, flooded or
// redirected by what sits at the path.
//
// Reading takes regular files only, up to a size limit: a FIFO, a device (a link to
// /dev/zero), a directory or a file over the limit is refused with a message, never read.
// Replacing writes a temporary file beside the target, created so that it can never follow a
// link planted at its name, flushes it to disk, renames it over the target and flushes the
// directory, so a crash at any point leaves either the old content or the new one.
//
// Everything here is synchronous and runs on the calling thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

struct FileRead {
  enum class Status { Ok, Missing, Failed };
  Status status = Status::Failed;
  std::string content;  // Ok only
  std::string error;    // Failed only: what is wrong, without the path ("not a regular file")
  bool ok() const { return status == Status::Ok; }
};

// The whole content of `file` when it is a regular file of at most `maxBytes` (a link to a
// regular file is followed). A path that does not exist is Missing, not Failed.
FileRead readRegularFile(const std::filesystem::path& file, size_t maxBytes);

// Replaces `file` with `content` atomically (see the top of this file), creating its folder
// when missing. The temporary file is "<file>.tmp", with permissions `mode`; a stale one is
// removed first (a link there is removed, never followed). Returns an empty string on
// success, otherwise what failed ("rename: Permission denied"); on failure the target keeps
// its previous content and no temporary file is left behind.
std::string replaceFile(const std::filesystem::path& file, std::string_view content,
                        unsigned mode = 0644);

// fsync(fd), where it means something: a desktop's disk. In the browser build the file system
// is memory that the platform writes through to the browser's storage (WebStorage), one write
// at a time; there the C library's fsync would start a second, unordered write of the whole
// folder, past the platform's queue, so it is skipped. Returns fsync's result (0 in the browser).
int flushToStorage(int fd);

}  // namespace engine
