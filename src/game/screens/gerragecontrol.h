// The garage screen's controller.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class gerragecontrol : public engine::Component {
 public:
  // Shared flags: the chosen car (0, 1 or 2) and "the menu is entered from the garage".
  static int32_t carselection;
  static bool GarageBackflag;

  static void reflect(engine::ClassBuilder<gerragecontrol>& c);
};

}  // namespace game
