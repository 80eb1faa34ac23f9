#include "engine/automation/console.h"
#include "engine/core/reflection.h"
#include "game/progress/level_rating.h"
#include "game/progress/level_stars.h"
#include "game/register.h"

namespace game {

void registerProgressClasses(engine::ClassRegistry& r) {
  r.add<LevelRating>("LevelRating");
  r.add<LevelStars>("LevelStars");
}

void addProgressConsoleCommands(engine::Console& console) {
  // The stars of the last completion: 1..3, or none before one.
  console.addQuery("stars", 0, [](engine::Console&, const engine::Console::Args&) -> std::string {
    return LevelRating::lastStars >= 1 ? std::to_string(LevelRating::lastStars) : "none";
  });
}

}  // namespace game
