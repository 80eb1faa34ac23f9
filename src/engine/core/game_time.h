// Game time: the time scale, scaled and unscaled frame time, the game clock and the fixed
// physics step.
//
// World::runFrame advances it once at the start of every frame with the frame's unscaled
// length; nothing else moves it. Time is an input: tests and the script console feed made-up
// frame lengths, the windowed platform feeds measured ones through FrameClock.
#pragma once

#include <cstdint>

namespace engine {

class GameTime {
 public:
  // Length of one physics step, in seconds of scaled time.
  static constexpr float kFixedStep = 0.02f;
  // At most this many physics steps run in one frame; a longer frame drops the excess so a
  // stall cannot snowball into ever longer frames.
  static constexpr int kMaxStepsPerFrame = 16;

  // Game-speed factor: 0 freezes physics, frame time, the game clock and delayed calls;
  // 1 is normal speed. Negative values (and NaN) are stored as 0, values above kMaxTimeScale
  // as kMaxTimeScale, so scaled time stays a finite number.
  static constexpr float kMaxTimeScale = 1000;
  float timeScale() const { return timeScale_; }
  void setTimeScale(float scale) {
    timeScale_ = scale > 0 ? (scale < kMaxTimeScale ? scale : kMaxTimeScale) : 0;
  }

  // Scaled seconds since the last frame (0 while the time scale is 0).
  float deltaTime() const { return deltaTime_; }
  // Real seconds since the last frame, whatever the time scale.
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  // Scaled seconds since the app started; never reset by a scene load.
  double clock() const { return clock_; }
  // Real seconds since the app started.
  double unscaledClock() const { return unscaledClock_; }
  uint64_t frameCount() const { return frameCount_; }

  // Starts a frame of `unscaledSeconds` (negative, NaN or infinite lengths count as 0, longer
  // ones as kMaxFrameSeconds, so scaled time stays finite) and returns how many fixed physics
  // steps it holds, at most kMaxStepsPerFrame.
  static constexpr float kMaxFrameSeconds = 86400;
  int advance(float unscaledSeconds);
  // How far the clock has run past the last physics step, as a share of a step (0..1): where
  // between the last two steps a frame draws what moves (MotionSmoothing).
  float stepFraction() const {
    const double f = fixedAccumulator_ / kFixedStep;
    return f > 0 ? (f < 1 ? static_cast<float>(f) : 1.0f) : 0.0f;
  }

  // What decides how a run's frames line up with its physics steps and delayed calls: the
  // clocks, the part of a step carried over and the time scale. A replay restores the phase a
  // recorded stretch began with, so the same frames give the same steps.
  struct Phase {
    double clock = 0;
    double unscaledClock = 0;
    double fixedAccumulator = 0;
    float timeScale = 1;
  };
  Phase phase() const { return {clock_, unscaledClock_, fixedAccumulator_, timeScale_}; }
  // The phase as it was when the current frame began (before its advance).
  const Phase& frameStartPhase() const { return frameStart_; }
  void setPhase(const Phase& phase);

 private:
  float timeScale_ = 1;
  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  double clock_ = 0;
  double unscaledClock_ = 0;
  double fixedAccumulator_ = 0;
  uint64_t frameCount_ = 0;
  Phase frameStart_;
};

// Turns measured wall-clock ticks into frame lengths for GameTime::advance, capping a single
// frame at kMaxFrame so a debugger pause or a slow load does not fast-forward the game.
class FrameClock {
 public:
  static constexpr float kMaxFrame = 1.0f / 3.0f;
  // `nowSeconds` is any monotonic clock reading. The first tick returns `firstFrame`.
  float tick(double nowSeconds, float firstFrame = 1.0f / 60.0f);

 private:
  bool started_ = false;
  double last_ = 0;
};

}  // namespace engine
