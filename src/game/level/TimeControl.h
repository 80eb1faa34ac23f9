// The level countdown of the driving screen.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class TimeControl : public engine::Component {
 public:
  // Shared flag: 1 = the countdown runs and is shown; 0 = stopped and blank.
  static int32_t StopLevelTime;

  static void reflect(engine::ClassBuilder<TimeControl>& c);
};

}  // namespace game
