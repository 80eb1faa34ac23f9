#include "engine/core/reflection.h"
#include "game/mechanics/corners.h"
#include "game/register.h"

namespace game {

void registerParkingAndFailureClasses(engine::ClassRegistry& r) {
  r.add<P1>("P1");
  r.add<P2>("P2");
  r.add<P3>("P3");
  r.add<P4>("P4");
}

}  // namespace game
