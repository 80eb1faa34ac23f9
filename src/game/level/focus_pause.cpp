/*
 * Turns a rise in the input's focus-loss count into one pause of the running level.
 */
#include "game/level/focus_pause.h"

#include "engine/core/world.h"
#include "game/level/gamemanag.h"

namespace game {

void FocusPause::start() {
  // Losses counted before this start do not pause the level.
  seen_ = world().input().focusLosses;
}

void FocusPause::update() {
  const uint32_t losses = world().input().focusLosses;
  if (losses == seen_) return;
  // Marked as handled before the checks below, so a loss during a pause or behind a result panel
  // causes no late pause.
  seen_ = losses;
  auto* level = gameObject().findComponent<gamemanag>();
  if (!level) return;
  engine::GameObject* controls = level->carcontrolpanel.get();
  engine::GameObject* pausePanel = level->resumePanel.get();
  if (!controls || !pausePanel || !controls->activeInHierarchy()) return;
  if (world().time().timeScale() <= 0) return;
  world().time().setTimeScale(0);
  pausePanel->setActive(true);
  world().log().info("Paused: the window lost the focus");
}

}  // namespace game
