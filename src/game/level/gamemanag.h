// The controller of the driving screen.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class gamemanag : public engine::Component {
 public:
  // Shared flags: raised by the in-level components and the timer, cleared here.
  static int32_t levelcomplete;
  static int32_t levelfailed;

  static void reflect(engine::ClassBuilder<gamemanag>& c);
};

}  // namespace game
