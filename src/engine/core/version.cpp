/*
 * Hands out the version text that the build info header defines.
 */
#include "engine/core/version.h"

#include "fc_build_info.h"

namespace engine {

const char* projectVersion() {
  return FC_PROJECT_VERSION;
}

}  // namespace engine
