// Share codes: any text decodes without a crash to a level or a message, never both; a level
// it gives keeps to the limits, and its own code decodes to the same level.
#include <string_view>

#include "fuzz_support.h"
#include "game/editor/share_code.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const game::ShareCodeRead r = game::decodeShareCode(text);
  fuzz::require(r.level.has_value() != !r.error.empty(), "a level or a message, never both");
  if (!r.level) return 0;
  fuzz::require(game::limitProblem(*r.level).empty(), "a decoded level keeps to the limits");
  const game::ShareCodeRead again = game::decodeShareCode(game::encodeShareCode(*r.level));
  fuzz::require(again.level && *again.level == *r.level, "its own code gives the same level");
  return 0;
}
