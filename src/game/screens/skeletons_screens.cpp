// Shared flags of the front-end screens' classes; their behaviour lives with each class.
#include "game/screens/gerragecontrol.h"
#include "game/screens/levelslection.h"

namespace game {

int32_t gerragecontrol::carselection = 0;
bool gerragecontrol::GarageBackflag = false;
int32_t levelslection::restart = 0;

void gerragecontrol::reflect(engine::ClassBuilder<gerragecontrol>& c) {
  c.shared("carselection", &carselection).shared("GarageBackflag", &GarageBackflag).guarded();
}
void levelslection::reflect(engine::ClassBuilder<levelslection>& c) {
  c.shared("restart", &restart).guarded();
}

}  // namespace game
