/*
 * Keeps each level's best star count in the preferences; recordStars and totalStars both read
 * through bestStars, so an out-of-range stored value counts as 0 for them too.
 */
#include "game/progress/best_stars.h"

#include "engine/core/preferences.h"

namespace game {

std::string starsKey(int32_t level) {
  return "stars" + std::to_string(level);
}

int32_t bestStars(const engine::Preferences& prefs, int32_t level) {
  const int32_t v = prefs.getInt(starsKey(level));
  return v >= 1 && v <= kMaxStars ? v : 0;
}

bool recordStars(engine::Preferences& prefs, int32_t level, int32_t stars) {
  if (level < 1 || level > kStarLevels || stars < 1 || stars > kMaxStars) return false;
  // With 2 kept, another 2 stores nothing and 3 replaces it.
  if (stars <= bestStars(prefs, level)) return false;
  prefs.setInt(starsKey(level), stars);
  return true;
}

int32_t totalStars(const engine::Preferences& prefs) {
  int32_t total = 0;
  for (int32_t level = 1; level <= kStarLevels; ++level) total += bestStars(prefs, level);
  return total;
}

}  // namespace game
