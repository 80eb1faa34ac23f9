#include "engine/core/reflection.h"
#include "game/register.h"

namespace game {

void registerSceneryClasses(engine::ClassRegistry&) {}

}  // namespace game
