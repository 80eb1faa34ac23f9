// materials.json: any content is loaded or reported, never a crash.
#include "engine/render/material.h"
#include "engine/render/material_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto file = fuzz::scratch() / "materials.json";
  fuzz::writeInput(file, data, size);
  engine::MaterialLibrary library;
  for (const std::string& p : engine::loadMaterialFile(library, file))
    fuzz::require(p.find(file.string()) == 0, "every problem names the file");
  return 0;
}
