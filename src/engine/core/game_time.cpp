#include "engine/core/game_time.h"

#include <algorithm>
#include <cmath>

namespace engine {

int GameTime::advance(float unscaledSeconds) {
  unscaledSeconds = std::max(0.0f, unscaledSeconds);
  frameStart_ = phase();
  ++frameCount_;
  unscaledDeltaTime_ = unscaledSeconds;
  unscaledClock_ += unscaledSeconds;
  deltaTime_ = unscaledSeconds * timeScale_;
  clock_ += deltaTime_;
  fixedAccumulator_ += deltaTime_;
  // A small tolerance keeps 0.02 s frames from losing a step to rounding.
  int steps = static_cast<int>(std::floor(fixedAccumulator_ / kFixedStep + 1e-6));
  fixedAccumulator_ -= steps * static_cast<double>(kFixedStep);
  if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;
  if (steps > kMaxStepsPerFrame) steps = kMaxStepsPerFrame;
  return steps;
}

void GameTime::setPhase(const Phase& p) {
  clock_ = p.clock;
  unscaledClock_ = p.unscaledClock;
  fixedAccumulator_ = p.fixedAccumulator;
  setTimeScale(p.timeScale);
}

float FrameClock::tick(double now, float firstFrame) {
  if (!started_) {
    started_ = true;
    last_ = now;
    return firstFrame;
  }
  double dt = now - last_;
  last_ = now;
  return static_cast<float>(std::clamp(dt, 0.0, static_cast<double>(kMaxFrame)));
}

}  // namespace engine
