/*
 * Paints the saved best stars on the level selection and writes their total, reading the
 * preferences once in start(), so a result saved later shows only when a new instance starts. Row
 * i stands for level i + 1, which makes the order of rows matter.
 */
#include "game/progress/level_stars.h"

#include <string>

#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "game/progress/best_stars.h"

namespace game {

void LevelStars::reflect(engine::ClassBuilder<LevelStars>& c) {
  c.field("rows", &LevelStars::rows)
      .field("total", &LevelStars::total)
      .field("earnedColor", &LevelStars::earnedColor)
      .field("missedColor", &LevelStars::missedColor);
}

void LevelStars::start() {
  const engine::Preferences& prefs = world().prefs();
  for (size_t i = 0; i < rows.size(); ++i) {
    engine::GameObject* row = rows[i].get();
    if (!row) continue;
    const int32_t best = bestStars(prefs, static_cast<int32_t>(i) + 1);
    int32_t n = 0;
    for (engine::GameObject* star : row->children()) {
      if (n >= kMaxStars) break;
      if (auto* image = star->findComponent<engine::Image>())
        image->color = n < best ? earnedColor : missedColor;
      // A child without an Image still uses up a place, so with a best of 2 the third child is
      // coloured as missed either way.
      ++n;
    }
  }
  if (engine::GameObject* t = total.get())
    if (auto* text = t->findComponent<engine::Text>())
      text->text = std::to_string(totalStars(prefs)) + " / " +
                   std::to_string(kStarLevels * kMaxStars);
}

}  // namespace game
