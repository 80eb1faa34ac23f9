/*
 * Looks up and replaces the best recording per key, with an in-memory cache in front of the files.
 * best() fills the cache entry on the first request for a key, and offer() starts with best(), so
 * a candidate is compared with what the file held before that file is replaced. Failures to read
 * or write end as warnings in the world's log, and the cache then decides what later calls see.
 */
#include "engine/replay/ghost_store.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/replay/recording_file.h"

namespace engine {

GhostStore& GhostStore::of(World& world) {
  if (auto* g = world.findSystem<GhostStore>()) return *g;
  auto& g = world.addSystem(std::make_unique<GhostStore>());
  // best() and offer() log their warnings through this pointer, so it is set before the store is
  // handed out.
  g.world_ = &world;
  return g;
}

std::filesystem::path GhostStore::fileOf(const std::string& key) const {
  return folder_.empty() ? std::filesystem::path{} : folder_ / (key + ".ghost");
}

const Recording* GhostStore::best(const std::string& key) {
  auto it = cache_.find(key);
  // A key without a usable file is cached too, as an empty optional, so a damaged file is read and
  // warned about once rather than on every call.
  if (it == cache_.end()) {
    std::optional<Recording> loaded;
    const std::filesystem::path file = fileOf(key);
    std::error_code ec;
    if (!file.empty() && std::filesystem::exists(file, ec)) {
      // Far beyond any attempt (a long one is tens of kilobytes): not read into memory.
      constexpr uintmax_t kMaxBytes = 16u << 20;
      const uintmax_t size = std::filesystem::file_size(file, ec);
      DecodedRecording d;
      if (ec || size > kMaxBytes) {
        d.error = ec ? "cannot be read" : "is larger than any recording (" + std::to_string(size) +
                                              " bytes)";
      } else {
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
        // The iterators read past the stream's state flags, so what this test catches is a file
        // that did not open: its stream is failed without being at the end.
        d = in || in.eof() ? decodeRecording(bytes) : DecodedRecording{{}, "cannot be read"};
      }
      if (d.recording)
        loaded = std::move(d.recording);
      else
        world_->log().warning("Ghost file " + file.string() + " ignored: " + d.error);
    }
    it = cache_.emplace(key, std::move(loaded)).first;
  }
  // The pointer leads into the cache's map node: adding other keys leaves it valid, setFolder()
  // ends it, and an accepted offer() for the same key changes what it points to.
  return it->second ? &*it->second : nullptr;
}

bool GhostStore::offer(const std::string& key, const Recording& candidate, const Better& better) {
  const Recording* current = best(key);
  // With no usable best the comparison is not called, so `better` can rely on two real recordings.
  if (current && !better(candidate, *current)) return false;
  const std::filesystem::path file = fileOf(key);
  if (!file.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    // An unusable file is kept aside, not overwritten.
    if (!current && std::filesystem::exists(file, ec)) {
      std::filesystem::path aside = file;
      aside += ".unreadable";
      std::filesystem::rename(file, aside, ec);
    }
    const std::vector<uint8_t> bytes = encodeRecording(candidate);
    std::filesystem::path temp = file;
    temp += ".tmp";
    bool written = false;
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
      out.flush();
      // Read after the flush, so that errors held back by buffering count. The block then closes
      // the file before it is renamed.
      written = static_cast<bool>(out);
    }
    ec.clear();
    if (written) std::filesystem::rename(temp, file, ec);
    if (!written || ec) {
      std::filesystem::remove(temp, ec);
      world_->log().warning("Ghost file " + file.string() + " cannot be written");
    }
  }
  // Reached after a failed write as well, which is what keeps the run for this session.
  cache_[key] = candidate;
  return true;
}

}  // namespace engine
