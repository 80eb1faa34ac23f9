// The parking detector: one per driving scene, it reads the four corner flags every frame,
// also while the game is frozen.
//
// - While corner 3 has been entered and corner 1 has not, it shows "Please park your car
//   properly" in `printtex`, and schedules a clearing of the text 2 s of game time later in
//   every such frame; the text is gone at most 2 s after the last frame that set it.
// - While all four corners have been entered (at any times, in any order; they latch), it
//   keeps `printtex` empty and fills the `parking` bar by half its length per second of game
//   time. The frame after the bar is full completes the level: gamemanag::levelcomplete = 1,
//   time scale 0, 300 added to "score", the line "LevelCompleteeeeeeeeeeeeeeeeeeeeeeeee" and
//   the four corner flags cleared. The bar stays full.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/ui.h"

namespace game {

class parkingspot : public engine::Component {
 public:
  engine::Ref<engine::Text> printtex;  // the parking warning
  engine::Ref<engine::Image> parking;  // the parking bar; fill amount 0..1

  static constexpr float kFillPerSecond = 0.5f;   // bar lengths per second of game time
  static constexpr float kWarningSeconds = 2.0f;  // game time a warning stays up
  static constexpr int32_t kReward = 300;         // cash paid for a completed level

  static void reflect(engine::ClassBuilder<parkingspot>& c);

 private:
  void start() override;
  void update() override;
  void texoff();  // clears the warning; only ever called by name, after a delay

  bool parked = false;  // all four corners entered, recomputed every frame
  int32_t temp = 0;     // the cash total written at the last completion
};

}  // namespace game
