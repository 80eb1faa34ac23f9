// How often the driving aids (guide lines, parking sensors) look again while the car moves: 25
// times a second of game time, every other physics step. That is the rate a car's own
// ultrasonic sensors ping at and quicker than anyone reads a colour or a beep's rhythm; a
// physics step moves a car at parking pace a few centimetres, well inside the quarter metre
// the lines are measured in.
//
// The aids keep one beat: both look again on the steps where the beat changes, so the one
// obstacle query of that step serves them both. An aid that has just come on, or a car that
// has just changed direction, looks at once whatever the beat.
#pragma once

#include <cstdint>

#include "engine/core/game_time.h"

namespace engine {

constexpr float kAidsPeriod = 0.04f;  // seconds of game time
constexpr uint64_t kAidsStride = static_cast<uint64_t>(kAidsPeriod / GameTime::kFixedStep + 0.5f);
static_assert(kAidsStride >= 1);

// The beat of a physics step (PhysicsWorld::stepsTaken): the aids look again when it changes.
constexpr uint64_t aidsBeatOf(uint64_t stepsTaken) {
  return stepsTaken / kAidsStride;
}

}  // namespace engine
