// The level selection screen's controller.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class levelslection : public engine::Component {
 public:
  // Shared flag: 1 = replay the stored level at once instead of waiting for a choice.
  static int32_t restart;

  static void reflect(engine::ClassBuilder<levelslection>& c);
};

}  // namespace game
