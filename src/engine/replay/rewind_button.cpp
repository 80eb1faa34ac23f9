/*
 * Each update shows or hides the listed objects by what the ReplaySystem says of the rewind, then
 * holds it while a pointer is down.
 */
#include "engine/replay/rewind_button.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/replay/replay_system.h"
#include "engine/ui/ui.h"

namespace engine {

void RewindButton::reflect(ClassBuilder<RewindButton>& c) {
  c.field("shownWhileAvailable", &RewindButton::shownWhileAvailable);
}

bool RewindButton::held() const {
  return isActiveAndEnabled() && pointerDownOn(gameObject(), world().input());
}

void RewindButton::update() {
  ReplaySystem& replay = ReplaySystem::of(world());
  // A running rewind counts as well, so the button stays up even if canRewind turns false
  // meanwhile.
  const bool available = replay.rewinding() || replay.canRewind();
  for (const Ref<GameObject>& r : shownWhileAvailable)
    if (GameObject* o = r.get(); o && o->activeSelf() != available) o->setActive(available);
  if (available && held()) replay.holdRewindThisFrame();
}

}  // namespace engine
