#include "engine/core/reflection.h"
#include "game/register.h"

namespace game {

void registerParkingAndFailureClasses(engine::ClassRegistry&) {}

}  // namespace game
