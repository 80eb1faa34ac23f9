// The player's own levels: one file per level in the levels folder of the data folder
// (<data>/levels/ID.json, /save/levels in the browser), and beside it ID.best.json, the best
// result of playing it. An ID is the file's name: 1..40 of a-z, 0-9, '-' and '_'.
//
// Saving checks the level first (checkLevel) and writes through the core's atomic replacement,
// so a crash leaves the old file or the new one. A file that cannot be read or parsed is
// reported with its path and what is wrong, and left as it is. Nothing here touches the
// preference store: custom levels have no part in the game's progress, unlocks or cash.
//
// One per world (of()); the app sets the folder at start-up. Single-threaded.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/editor/custom_level.h"

namespace engine {
class World;
}

namespace game {

// The best result a custom level has been completed with.
struct CustomBest {
  int32_t stars = 0;     // 1..3
  double seconds = 0;    // time taken, seconds of game time
  int32_t hits = 0;
  bool operator==(const CustomBest&) const = default;
};
// Whether `candidate` beats `best`: more stars, then less time.
bool beatsBest(const CustomBest& candidate, const std::optional<CustomBest>& best);

class LevelLibrary {
 public:
  static LevelLibrary& of(engine::World& world);

  void setFolder(std::filesystem::path folder) { folder_ = std::move(folder); }
  // "<data>/levels" as the app set it; empty until then, and then nothing is read or written
  // (a test or tool that wants levels sets its own folder).
  const std::filesystem::path& folder() const { return folder_; }

  // Whether `id` can name a level file.
  static bool validId(std::string_view id);
  // An id made from a level's name: lower case, other characters as '-', cut to 40, never
  // empty ("level" when nothing is left), and not yet used in the folder (a "-2", "-3" suffix).
  std::string freeIdFor(std::string_view name) const;

  // The ids of the level files in the folder, sorted; files with names that are not ids
  // (and the .best.json files) are left out. A missing folder is an empty list.
  std::vector<std::string> ids() const;
  bool exists(std::string_view id) const;

  // Reads level `id`; an error names the file and what is wrong.
  LevelRead load(std::string_view id) const;
  // Checks and writes `level` as `id`, replacing an older one. Returns "" on success, else
  // why nothing was written (an invalid id, the first problem of checkLevel, a write error).
  std::string save(std::string_view id, const CustomLevel& level) const;
  // Deletes the level and its best result; "" on success or the reason.
  std::string remove(std::string_view id) const;

  // The best result kept beside level `id`; nothing when there is none or it is unreadable
  // (an unreadable one is reported to `problem` when given).
  std::optional<CustomBest> best(std::string_view id, std::string* problem = nullptr) const;
  // Keeps `result` as the best of `id` when it beats the one kept (beatsBest). Returns whether
  // it was written; a write error goes to `problem`.
  bool offerResult(std::string_view id, const CustomBest& result,
                   std::string* problem = nullptr) const;

  std::filesystem::path fileOf(std::string_view id) const;
  std::filesystem::path bestFileOf(std::string_view id) const;

 private:
  std::filesystem::path folder_;
};

}  // namespace game
