/*
 * Turns an Action into its fixed text name through a switch without a default, so a compiler that
 * checks enum switches can point out an action added without a name.
 */
#include "engine/core/input.h"

namespace engine {

const char* actionName(Action action) {
  switch (action) {
    case Action::Accelerate:
      return "accelerate";
    case Action::Brake:
      return "brake";
    case Action::Left:
      return "left";
    case Action::Right:
      return "right";
    case Action::Handbrake:
      return "handbrake";
    case Action::Camera:
      return "camera";
    case Action::Rewind:
      return "rewind";
    case Action::Pause:
      return "pause";
    case Action::Restart:
      return "restart";
    case Action::Back:
      return "back";
    case Action::Count:
      break;
  }
  // Reached for Count or a value outside the enum; callers still get a printable string.
  return "?";
}

}  // namespace engine
