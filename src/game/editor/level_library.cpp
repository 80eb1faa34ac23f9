/*
 * Maps level ids to files in one folder and moves levels and best results in and out of them. Each
 * path is built from the folder and an id, and the methods that read or write check both first,
 * because an empty folder would make the path relative to the working directory. The library holds
 * no list of levels: each call looks at the disk, so the folder is its only state. A result being
 * offered is compared with the best one read back from its file, and is written when it wins.
 */
#include "game/editor/level_library.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/json_file.h"
#include "engine/core/safe_file.h"
#include "engine/core/world.h"

namespace game {

namespace {

// Lets a world own the library. The type is private to these lines, so LevelLibrary::of() is the
// way to reach it.
struct LevelLibraryService : engine::WorldService {
  LevelLibrary library;
};

// validId() accepts up to this length, and freeIdFor() keeps 4 characters of it free for a number
// suffix.
constexpr size_t kMaxIdChars = 40;
constexpr const char* kLevelSuffix = ".json";
// Ends in kLevelSuffix as well, so a scan for level files also meets these; ids() drops them
// because '.' is not an id character.
constexpr const char* kBestSuffix = ".best.json";
constexpr size_t kMaxBestFileBytes = 4096;
constexpr const char* kNoFolder = "this run keeps no levels (no levels folder is set)";

// Leaves out '.', '/' and '\', so a valid id cannot name a path outside the levels folder.
// Capitals are refused too, which keeps ids from differing in case alone.
bool idChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

// An equal result does not win, and hits are not compared. 3 stars in 50 s beats 2 stars in 30 s;
// with equal stars the shorter time decides.
bool beatsBest(const CustomBest& candidate, const std::optional<CustomBest>& best) {
  if (!best) return true;
  if (candidate.stars != best->stars) return candidate.stars > best->stars;
  return candidate.seconds < best->seconds;
}

LevelLibrary& LevelLibrary::of(engine::World& world) {
  return world.service<LevelLibraryService>().library;
}

bool LevelLibrary::validId(std::string_view id) {
  return !id.empty() && id.size() <= kMaxIdChars && std::all_of(id.begin(), id.end(), idChar);
}

// Builds the id byte by byte: "My Yard #2!" becomes "my-yard-2", as a run of unusable characters
// gives one '-' and trailing dashes are dropped. The id is only free at the time of the call;
// nothing reserves it.
std::string LevelLibrary::freeIdFor(std::string_view name) const {
  std::string base;
  for (char c : name) {
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (idChar(lower)) base += lower;
    else if (!base.empty() && base.back() != '-') base += '-';
  }
  while (!base.empty() && base.back() == '-') base.pop_back();
  if (base.empty()) base = "level";
  // Cuts to 36 characters, so that a suffix up to "-999" still fits the 40 that validId() allows.
  base.resize(std::min(base.size(), kMaxIdChars - 4));
  if (!exists(base)) return base;
  for (int n = 2;; ++n) {
    std::string id = base + "-" + std::to_string(n);
    if (!exists(id)) return id;
  }
}

std::filesystem::path LevelLibrary::fileOf(std::string_view id) const {
  return folder_ / (std::string(id) + kLevelSuffix);
}

std::filesystem::path LevelLibrary::bestFileOf(std::string_view id) const {
  return folder_ / (std::string(id) + kBestSuffix);
}

// Uses the error_code forms of the directory calls, so a missing folder ends the loop at once
// instead of throwing, and an error midway returns the ids found so far.
std::vector<std::string> LevelLibrary::ids() const {
  std::vector<std::string> out;
  if (folder_.empty()) return out;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(folder_, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string file = it->path().filename().string();
    const std::string suffix = kLevelSuffix;
    // The size test comes first: it keeps the subtraction from wrapping on short names and skips a
    // file called just ".json".
    if (file.size() <= suffix.size() || file.compare(file.size() - suffix.size(), suffix.size(), suffix))
      continue;
    std::string id = file.substr(0, file.size() - suffix.size());
    if (validId(id)) out.push_back(std::move(id));  // "x.best" has a dot: not an id
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool LevelLibrary::exists(std::string_view id) const {
  std::error_code ec;
  return !folder_.empty() && validId(id) && std::filesystem::exists(fileOf(id), ec);
}

LevelRead LevelLibrary::load(std::string_view id) const {
  if (!validId(id))
    return {std::nullopt, "'" + std::string(id) +
                              "' is not a level name (1 to 40 of a-z, 0-9, '-' and '_')"};
  if (folder_.empty()) return {std::nullopt, kNoFolder};
  const std::filesystem::path file = fileOf(id);
  engine::FileRead read = engine::readRegularFile(file, kMaxLevelFileBytes);
  if (read.status == engine::FileRead::Status::Missing)
    return {std::nullopt, file.string() + ": no such level"};
  if (!read.ok()) return {std::nullopt, file.string() + ": " + read.error};
  return parseLevelFile(read.content, file.string());
}

// The checks run from the id to the level and then the folder, so a faulty level is reported even
// when no folder is set. The file is not touched until all of them pass.
std::string LevelLibrary::save(std::string_view id, const CustomLevel& level) const {
  if (!validId(id))
    return "'" + std::string(id) + "' is not a level name (1 to 40 of a-z, 0-9, '-' and '_')";
  if (std::string limit = limitProblem(level); !limit.empty()) return limit;
  std::vector<LevelProblem> problems = checkLevel(level);
  if (!problems.empty()) return problems.front().message;
  if (folder_.empty()) return kNoFolder;
  const std::filesystem::path file = fileOf(id);
  if (std::string error = engine::replaceFile(file, levelFileText(level)); !error.empty())
    return file.string() + ": " + error;
  return {};
}

std::string LevelLibrary::remove(std::string_view id) const {
  if (!exists(id)) return "no level '" + std::string(id) + "'";
  std::error_code ec;
  // A level need not have a best result, so failure here is not reported; the next call sets ec
  // anew.
  std::filesystem::remove(bestFileOf(id), ec);
  // remove() returns false without setting ec when the file has gone in the meantime, hence the
  // fallback text.
  if (!std::filesystem::remove(fileOf(id), ec) || ec)
    return fileOf(id).string() + ": " + (ec ? ec.message() : "cannot be deleted");
  return {};
}

// A missing file is the normal case of a level not yet completed, so it returns nothing and leaves
// `problem` untouched.
std::optional<CustomBest> LevelLibrary::best(std::string_view id, std::string* problem) const {
  if (!validId(id) || folder_.empty()) return std::nullopt;
  const std::filesystem::path file = bestFileOf(id);
  engine::FileRead read = engine::readRegularFile(file, kMaxBestFileBytes);
  if (read.status == engine::FileRead::Status::Missing) return std::nullopt;
  auto bad = [&](const std::string& why) -> std::optional<CustomBest> {
    if (problem) *problem = file.string() + ": " + why;
    return std::nullopt;
  };
  if (!read.ok()) return bad(read.error);
  try {
    const nlohmann::json j = engine::parseJsonText(read.content, file.string(), 4);
    if (!j.is_object() || !j.contains("stars") || !j["stars"].is_number_integer() ||
        !j.contains("seconds") || !j["seconds"].is_number() || !j.contains("hits") ||
        !j["hits"].is_number_integer())
      return bad("not a best result (stars, seconds, hits)");
    CustomBest b;
    // Clamped as 64-bit before narrowing, so a huge number cannot wrap into a plausible one: 7
    // stars read as 3, while -1 becomes 0 and is refused below.
    b.stars = static_cast<int32_t>(std::clamp<int64_t>(j["stars"].get<int64_t>(), 0, 3));
    b.seconds = j["seconds"].get<double>();
    b.hits = static_cast<int32_t>(std::clamp<int64_t>(j["hits"].get<int64_t>(), 0, 1000));
    if (b.stars < 1 || !std::isfinite(b.seconds) || b.seconds < 0)
      return bad("holds values out of range");
    return b;
  } catch (const std::exception& e) {
    if (problem) *problem = e.what();
    return std::nullopt;
  }
}

bool LevelLibrary::offerResult(std::string_view id, const CustomBest& result,
                               std::string* problem) const {
  if (!validId(id) || folder_.empty()) return false;
  // best() is called without `problem`, so an unreadable file counts as no best and is replaced by
  // this result.
  if (!beatsBest(result, best(id))) return false;
  nlohmann::ordered_json j;
  j["stars"] = result.stars;
  // Kept to hundredths of a second: 41.237 is written as 41.24.
  j["seconds"] = std::round(result.seconds * 100) / 100;
  j["hits"] = result.hits;
  if (std::string error = engine::replaceFile(bestFileOf(id), j.dump(2) + "\n"); !error.empty()) {
    if (problem) *problem = bestFileOf(id).string() + ": " + error;
    return false;
  }
  return true;
}

}  // namespace game
