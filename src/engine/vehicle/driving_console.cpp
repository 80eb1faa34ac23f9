#include "engine/vehicle/driving_console.h"

#include "engine/automation/console.h"
#include "engine/physics/collider.h"

namespace engine {

void addDrivingConsoleCommands(Console& console) {
  console.bodyOf = [](GameObject& o) { return bodyObjectOf(o); };
}

}  // namespace engine
