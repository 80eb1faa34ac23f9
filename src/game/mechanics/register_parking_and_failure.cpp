/*
 * Adds the component classes of the mechanics headers it includes to the registry passed in, each
 * under a string spelled exactly like its C++ type, irregular spellings included;
 * registerGameClasses calls it between the level and scenery tables.
 */
#include "engine/core/reflection.h"
#include "game/mechanics/HitCheck.h"
#include "game/mechanics/corners.h"
#include "game/mechanics/gates.h"
#include "game/mechanics/obstacles.h"
#include "game/mechanics/parking_bay.h"
#include "game/mechanics/parkingspot.h"
#include "game/register.h"

namespace game {

void registerParkingAndFailureClasses(engine::ClassRegistry& r) {
  r.add<P1>("P1");
  r.add<P2>("P2");
  r.add<P3>("P3");
  r.add<P4>("P4");
  r.add<parkingspot>("parkingspot");
  r.add<ParkingBay>("ParkingBay");
  r.add<HitCheck>("HitCheck");
  r.add<levelfailed>("levelfailed");
  r.add<levelfaoled>("levelfaoled");
  r.add<levelfailedhardels>("levelfailedhardels");
  r.add<hits>("hits");
  r.add<hitlevl2>("hitlevl2");
  r.add<gateopencoll>("gateopencoll");
}

}  // namespace game
