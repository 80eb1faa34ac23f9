#include "engine/core/reflection.h"
#include "game/register.h"

namespace game {

void registerLevelClasses(engine::ClassRegistry&) {}

}  // namespace game
