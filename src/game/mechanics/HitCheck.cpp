/*
 * Turns collisions into a level failure: each contact with a "Hit" object raises a counter shown
 * in the label, and reaching the limit sets the failure flag, notes the reason and freezes scaled
 * time.
 */
#include "game/mechanics/HitCheck.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/level/fail_reason.h"
#include "game/level/gamemanag.h"

namespace game {

void HitCheck::reflect(engine::ClassBuilder<HitCheck>& c) {
  c.field("hitcount", &HitCheck::hitcount);
}

void HitCheck::start() {
  count = 0;
}

void HitCheck::onCollisionEnter(const engine::Collision& collision) {
  if (!collision.other) return;
  engine::GameObject& other = *collision.other;
  world().log().info(other.name());
  if (!other.compareTag("Hit")) return;
  ++count;
  hitcount->text = std::to_string(count);
  // With a limit of 3, count 2 passes by, while 3 and any later contact enter here.
  if (count >= kHitsToFail) {
    gamemanag::levelfailed = 1;
    LevelFailure::note(FailReason::Hits);
    world().log().info("levelfailed");
    world().time().setTimeScale(0);
  }
}

}  // namespace game
