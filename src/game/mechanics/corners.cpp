/*
 * Latches the four corner flags. The base class does the work through a reference to the derived
 * class's static, so each P class supplies just its flag and number.
 */
#include "game/mechanics/corners.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace game {

bool P1::parking1 = false;
bool P2::parking2 = false;
bool P3::parking3 = false;
bool P4::parking4 = false;

void CornerTrigger::start() {
  flag_ = false;
}

void CornerTrigger::onTriggerEnter(const engine::TriggerContact& contact) {
  world().log().info(std::to_string(number_));
  // Raised here but not lowered: a later untagged body leaves a set flag standing.
  if (contact.collider && contact.collider->compareTag("Player")) flag_ = true;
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
