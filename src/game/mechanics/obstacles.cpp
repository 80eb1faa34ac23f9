/*
 * Reacts to collisions without testing what hit: one class fails the level and freezes scaled
 * time, another counts contacts and empties a label, and the last has no behaviour.
 */
#include "game/mechanics/obstacles.h"

#include "engine/core/world.h"
#include "game/level/fail_reason.h"
#include "game/level/gamemanag.h"

namespace game {

int32_t levelfaoled::count = 0;

void levelfailed::reflect(engine::ClassBuilder<levelfailed>&) {}

void levelfailed::onCollisionEnter(const engine::Collision&) {
  gamemanag::levelfailed = 1;
  LevelFailure::note(FailReason::Barrier);
  world().log().info("failed");
  world().time().setTimeScale(0);
}

void levelfaoled::reflect(engine::ClassBuilder<levelfaoled>& c) {
  c.shared("count", &count)
      .field("hittex", &levelfaoled::hittex)
      .field("hardles", &levelfaoled::hardles);
}

void levelfaoled::start() {
  // The counter is static, so one instance starting discards the contacts counted by all of them.
  count = 0;
}

void levelfaoled::onCollisionEnter(const engine::Collision&) {
  ++count;
  hittex->text.clear();
}

void levelfailedhardels::reflect(engine::ClassBuilder<levelfailedhardels>&) {}

}  // namespace game
