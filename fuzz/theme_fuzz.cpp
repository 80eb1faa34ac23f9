// A yard theme file: any content is read or refused with a message naming the file, never a
// crash. The game's own materials are loaded, so the material checks are exercised too.
#include "engine/render/material.h"
#include "engine/render/material_file.h"
#include "fuzz_support.h"
#include "game/yard/yard_theme.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const engine::MaterialLibrary* materials = [] {
    auto* lib = new engine::MaterialLibrary;
    (void)engine::loadMaterialFile(*lib,
                                   std::filesystem::path(FC_SOURCE_DATA_DIR) / "materials.json");
    return lib;
  }();
  const auto folder = fuzz::scratch();
  std::filesystem::create_directories(folder / "themes");
  const auto file = folder / "themes" / "fuzzed.json";
  fuzz::writeInput(file, data, size);
  try {
    game::loadYardTheme(folder, "fuzzed", materials);
  } catch (const game::ThemeError& e) {
    fuzz::require(std::string(e.what()).find(file.string()) == 0, "every problem names the file");
  }
  return 0;
}
