#include "engine/core/game_time.h"

#include <algorithm>
#include <cmath>

namespace engine {

int GameTime::advance(float unscaledSeconds) {
  if (!(unscaledSeconds > 0) || !std::isfinite(unscaledSeconds)) unscaledSeconds = 0;
  unscaledSeconds = std::min(unscaledSeconds, kMaxFrameSeconds);
  frameStart_ = phase();
  ++frameCount_;
  unscaledDeltaTime_ = unscaledSeconds;
  unscaledClock_ += unscaledSeconds;
  deltaTime_ = unscaledSeconds * timeScale_;
  clock_ += deltaTime_;
  fixedAccumulator_ += deltaTime_;
  // A small tolerance keeps 0.02 s frames from losing a step to rounding.
  // Counted and capped as a double: a frame at a huge time scale holds more steps than an int.
  // Steps beyond the cap are dropped, and with them the time they stood for.
  const double due = std::max(0.0, std::floor(fixedAccumulator_ / kFixedStep + 1e-6));
  if (due > kMaxStepsPerFrame) {
    fixedAccumulator_ = 0;
    return kMaxStepsPerFrame;
  }
  fixedAccumulator_ -= due * static_cast<double>(kFixedStep);
  if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;
  return static_cast<int>(due);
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
