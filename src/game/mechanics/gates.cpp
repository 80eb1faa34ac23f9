/*
 * Shows the open button on any trigger entry; onopen then enables the door's Animator.
 */
#include "game/mechanics/gates.h"

#include "engine/animation/animator.h"

namespace game {

void GateTrigger::onTriggerEnter(const engine::TriggerContact&) {
  button->setActive(true);
}

void GateTrigger::onopen() {
  gerrage->component<engine::Animator>().setEnabled(true);
}

}  // namespace game
