#include "engine/core/reflection.h"
#include "game/register.h"
#include "game/screens/gerragecontrol.h"
#include "game/screens/levelslection.h"
#include "game/screens/loading.h"

namespace game {

void registerScreenClasses(engine::ClassRegistry& r) {
  r.add<loading>("loading");
  r.add<gerragecontrol>("gerragecontrol");
  r.add<levelslection>("levelslection");
}

}  // namespace game
