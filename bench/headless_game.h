// The game as `fourcorners --headless` builds it, for the headless benchmarks.
#pragma once

#include <memory>

#include "engine/core/reflection.h"
#include "engine/core/world.h"

namespace bench {

// The engine's and the game's classes and a World on the headless device. Each one is an app
// start: the classes' shared flags begin at zero. The classes outlive the World they serve.
struct HeadlessGame {
  HeadlessGame();
  engine::ClassRegistry classes;
  std::unique_ptr<engine::World> world;
};

}  // namespace bench
