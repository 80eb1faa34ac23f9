// Shared flags of the driving screen's classes; their behaviour lives with each class.
#include "game/level/TimeControl.h"
#include "game/level/gamemanag.h"
#include "game/mechanics/corners.h"

namespace game {

// Both outcomes are class-wide ints used as 0 or 1: a third "Hit" contact or a barrier contact
// sets levelfailed, a full parking bar sets levelcomplete.
int32_t gamemanag::levelcomplete = 0;
int32_t gamemanag::levelfailed = 0;
int32_t TimeControl::StopLevelTime = 0;
bool P1::parking1 = false;
bool P2::parking2 = false;
bool P3::parking3 = false;
bool P4::parking4 = false;

void gamemanag::reflect(engine::ClassBuilder<gamemanag>& c) {
  // Passes the addresses of the statics, not their values, so the registered names refer to the
  // same storage the mechanics classes write.
  c.shared("levelcomplete", &levelcomplete).shared("levelfailed", &levelfailed).guarded();
}
void TimeControl::reflect(engine::ClassBuilder<TimeControl>& c) {
  c.shared("StopLevelTime", &StopLevelTime).executionOrder(-100);
}
void P1::reflect(engine::ClassBuilder<P1>& c) {
  c.shared("parking1", &parking1);
}
void P2::reflect(engine::ClassBuilder<P2>& c) {
  c.shared("parking2", &parking2);
}
void P3::reflect(engine::ClassBuilder<P3>& c) {
  c.shared("parking3", &parking3);
}
void P4::reflect(engine::ClassBuilder<P4>& c) {
  c.shared("parking4", &parking4);
}

}  // namespace game
