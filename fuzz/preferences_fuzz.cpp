// The preference file: any bytes at the path load without a crash, and whatever loaded is
// written back so that a fresh store reads exactly the same entries.
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto dir = fuzz::scratch() / "prefs";
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir);
  const auto file = dir / engine::FilePreferences::kFileName;
  fuzz::writeInput(file, data, size);
  engine::Log log;
  std::map<std::string, int32_t> loaded;
  {
    engine::FilePreferences p(file, log);
    p.setInt("fuzz.check", 7);
    loaded = p.values();
  }
  engine::FilePreferences again(file, log);
  fuzz::require(again.values() == loaded, "a store reads back what it wrote");
  return 0;
}
