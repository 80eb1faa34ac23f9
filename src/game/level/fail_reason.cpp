/*
 * Holds the shared failure reason and names it for the console.
 */
#include "game/level/fail_reason.h"

namespace game {

int32_t LevelFailure::reason = 0;

const char* failReasonName(FailReason reason) {
  switch (reason) {
    case FailReason::Time:
      return "time";
    case FailReason::Hits:
      return "hits";
    case FailReason::Barrier:
      return "barrier";
    case FailReason::None:
      break;
  }
  // Also covers a number outside the enum, which current() can return.
  return "none";
}

}  // namespace game
