// Level files: any content parses without a crash to a level or a message naming the file; a
// level it gives keeps to the limits, and its file text reads back to the same level.
#include <string>

#include "fuzz_support.h"
#include "game/editor/custom_level.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const game::LevelRead r = game::parseLevelFile(text, "level.json");
  fuzz::require(r.level.has_value() != !r.error.empty(), "a level or a message, never both");
  if (!r.level) {
    fuzz::require(r.error.rfind("level.json", 0) == 0, "the message names the file");
    return 0;
  }
  fuzz::require(game::limitProblem(*r.level).empty(), "a level read keeps to the limits");
  const game::LevelRead again = game::parseLevelFile(game::levelFileText(*r.level), "again.json");
  fuzz::require(again.level && *again.level == *r.level, "its file text reads back the same");
  return 0;
}
