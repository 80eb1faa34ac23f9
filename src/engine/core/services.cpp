/*
 * Maps each network reachability value to a short fixed word; a value outside the enum also reads
 * "none".
 */
#include "engine/core/services.h"

namespace engine {

const char* reachabilityName(NetworkReachability r) {
  switch (r) {
    case NetworkReachability::NotReachable:
      return "none";
    case NetworkReachability::ViaCarrier:
      return "carrier";
    case NetworkReachability::ViaLocalNetwork:
      return "local";
  }
  return "none";
}

}  // namespace engine
