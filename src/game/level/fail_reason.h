// Why the level failed, noted by whatever raises gamemanag::levelfailed: the countdown, the
// third hit or a barrier. Only the first reason of a level counts (a timed-out level raises
// the flag again every frame, and a car can still hit something behind the failed panel).
// Reset when the driving screen's failure report starts.
#pragma once

#include <cstdint>

namespace game {

enum class FailReason : int32_t { None = 0, Time = 1, Hits = 2, Barrier = 3 };

// "none", "time", "hits", "barrier".
const char* failReasonName(FailReason reason);

struct LevelFailure {
  // Class-wide; an int32_t so the console and the shared-flag reset can reach it.
  static int32_t reason;
  static FailReason current() { return static_cast<FailReason>(reason); }
  static void note(FailReason r) {
    if (reason == 0) reason = static_cast<int32_t>(r);
  }
  static void reset() { reason = 0; }
};

}  // namespace game
