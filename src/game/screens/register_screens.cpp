#include "engine/core/reflection.h"
#include "game/register.h"

namespace game {

void registerScreenClasses(engine::ClassRegistry&) {}

}  // namespace game
