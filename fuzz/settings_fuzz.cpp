// The settings file: any content loads without a crash, every setting ends with a value it
// accepts, and what is written back loads again to the same values.
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/register.h"
#include "engine/settings/settings.h"
#include "engine/settings/settings_file.h"
#include "fuzz_support.h"
#include "game/register.h"
#include "game/settings/game_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto dir = fuzz::scratch() / "settings";
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir);
  const auto file = dir / engine::SettingsFile::kFileName;
  fuzz::writeInput(file, data, size);
  engine::World world(fuzz::gameClasses());
  game::defineGameSettings(world);
  engine::Settings& settings = engine::Settings::of(world);
  engine::Log log;
  std::map<std::string, std::string> loaded;
  {
    engine::SettingsFile f(settings, file, log);
    for (const std::string& name : settings.names()) {
      fuzz::require(settings.accepts(name, settings.get(name), nullptr),
                    "every setting holds a value it accepts");
      loaded[name] = settings.get(name);
    }
    f.flush();
  }
  settings.resetAll();
  engine::SettingsFile again(settings, file, log);
  for (const auto& [name, value] : loaded)
    fuzz::require(settings.get(name) == value, "the written file loads to the same values");
  return 0;
}
