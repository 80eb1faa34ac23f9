/*
 * Builds a game without a window: both class sets are registered before the World is made on them,
 * and the device last, since it takes the World's log.
 */
#include "headless_game.h"

#include "engine/platform/headless.h"
#include "engine/register.h"
#include "game/register.h"

namespace bench {

HeadlessGame::HeadlessGame() {
  engine::registerEngineClasses(classes);
  game::registerGameClasses(classes);
  classes.resetSharedFlags();
  world = std::make_unique<engine::World>(classes);
  world->setDevice(std::make_unique<engine::HeadlessDevice>(world->log()));
}

}  // namespace bench
