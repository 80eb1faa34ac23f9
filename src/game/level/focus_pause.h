// Pauses a level the player has left: when the window loses the focus (the player switched
// to another window) while the level is being played, the game freezes behind the pause
// panel, as the pause button would, and stays there until the player presses Resume. No ads
// are asked for: the player did not pause, and is not looking.
//
// "Being played": the driving controls are shown (the level is neither completed nor failed)
// and the game runs (time scale above 0: not already paused or in the steering choice).
// Sits on the object of the level controller, whose pause panel and driving controls it uses.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class FocusPause : public engine::Component {
 public:
  static void reflect(engine::ClassBuilder<FocusPause>&) {}

 private:
  void start() override;
  void update() override;
  uint32_t seen_ = 0;  // focus losses already handled
};

}  // namespace game
