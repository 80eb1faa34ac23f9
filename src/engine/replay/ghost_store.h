// The best recording of each kind of attempt (the game names the kind: a level and a car),
// kept as a file in the data folder so that later attempts can race its ghost.
//
// Files are "<folder>/<key>.ghost" in the recording format (recording_file.h). A file that is
// damaged, from another program or of an older format is ignored with one warning line naming
// it and what is wrong, and left where it is until a run good enough to keep comes; that run
// moves it aside as "<key>.ghost.unreadable" (so nothing is lost) before its own file is
// written. Writes go to a temporary file renamed over the old one, so a crash leaves either.
// Without a folder (tests, a run without a data folder) the best runs are kept in memory only.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/core/world.h"
#include "engine/replay/recording.h"

namespace engine {

class GhostStore : public WorldSystem {
 public:
  static GhostStore& of(World& world);

  void setFolder(std::filesystem::path folder) {
    folder_ = std::move(folder);
    cache_.clear();
  }
  const std::filesystem::path& folder() const { return folder_; }
  // The file of `key` (empty without a folder).
  std::filesystem::path fileOf(const std::string& key) const;

  // The best recording kept under `key`, read from its file the first time; nullptr when there
  // is none or it cannot be used.
  const Recording* best(const std::string& key);

  // Whether the first attempt ranks above the second.
  using Better = std::function<bool(const Recording& candidate, const Recording& best)>;
  // Keeps `candidate` under `key` when there is no usable best yet or it is `better` than the
  // best; returns whether it was kept. A file that cannot be written is reported (warning) and
  // the run is still kept for this session.
  bool offer(const std::string& key, const Recording& candidate, const Better& better);

 private:
  World* world_ = nullptr;
  std::filesystem::path folder_;
  std::map<std::string, std::optional<Recording>> cache_;  // by key; none: no usable file
};

}  // namespace engine
