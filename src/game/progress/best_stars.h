// The player's best stars per level, kept in the preference store under keys of their own:
// "stars1" .. "stars10" hold the most stars any completion of that level earned (0 before the
// first), and "finale" is 1 once the finale after the tenth level has been shown. No existing
// key changes meaning.
#pragma once

#include <cstdint>
#include <string>

namespace engine {
class Preferences;
}

namespace game {

constexpr int32_t kStarLevels = 10;
constexpr int32_t kMaxStars = 3;
inline constexpr const char* kFinaleKey = "finale";

// "stars" followed by `level` in decimal.
std::string starsKey(int32_t level);
// 0..3; a stored value outside that range counts as 0 (not earned).
int32_t bestStars(const engine::Preferences& prefs, int32_t level);
// Stores `stars` for `level` when it beats the best so far; returns whether it did. Levels
// outside 1..10 and stars outside 1..3 store nothing.
bool recordStars(engine::Preferences& prefs, int32_t level, int32_t stars);
// The best stars of levels 1..10 added up, 0..30.
int32_t totalStars(const engine::Preferences& prefs);

}  // namespace game
