#include "engine/core/reflection.h"
#include "game/register.h"
#include "game/screens/garage_showcase.h"
#include "game/screens/gerragecontrol.h"
#include "game/screens/levelslection.h"
#include "game/screens/loading.h"
#include "game/screens/lock_hint.h"

namespace game {

void registerScreenClasses(engine::ClassRegistry& r) {
  r.add<loading>("loading");
  r.add<gerragecontrol>("gerragecontrol");
  r.add<levelslection>("levelslection");
  r.add<GarageShowcase>("GarageShowcase");
  r.add<LockHint>("LockHint");
}

}  // namespace game
