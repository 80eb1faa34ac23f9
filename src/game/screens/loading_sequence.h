// One run of the level selection's loading panel, as a timed routine of its owner:
//
//   step 0 (runs at once, inside the caller of startRoutine): show the owner's loading panel,
//          ask the ad manager (if any) for the large banner and an interstitial; wait 2.5 s;
//   step 1: wait 0.5 s more;
//   step 2: load the driving screen ("levlscene"); finished.
//
// Waits are scaled seconds of game time. The sequence lives only as long as its owner: the
// World stops it when the owner is destroyed or hidden, so leaving the screen ends it without
// further steps. A stopped sequence runs no further step and never loads the scene. It cannot
// be rewound: reset() throws engine::NotSupportedError.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace game {

class levelslection;

class LoadingSequence : public engine::Routine {
 public:
  static constexpr float kFirstWait = 2.5f;   // scaled seconds
  static constexpr float kSecondWait = 0.5f;  // scaled seconds

  static constexpr int32_t kNotStarted = 0;
  static constexpr int32_t kFirstWaitRunning = 1;
  static constexpr int32_t kSecondWaitRunning = 2;
  static constexpr int32_t kDone = -1;  // finished or stopped

  explicit LoadingSequence(levelslection& owner);

  std::optional<float> step() override;
  void stop() override;
  [[noreturn]] void reset() override;

  const engine::Ref<levelslection>& owner() const { return owner_; }
  // The wait the sequence is suspended on, in scaled seconds; none before the first step and
  // once finished or stopped.
  std::optional<float> currentWait() const { return currentWait_; }
  int32_t currentStep() const { return step_; }

 private:
  engine::Ref<levelslection> owner_;
  std::optional<float> currentWait_;
  int32_t step_ = kNotStarted;
};

}  // namespace game
