// Scene files and prefab files, checked against the game's classes and its real prefabs:
// problems are reported naming a file, never a crash, a hang or a stack overflow.
//
// Built twice: as the scene target the input is a scene file; with FUZZ_PREFAB it is a prefab
// that a one-object scene uses.
#include "engine/register.h"
#include "engine/scene/scene_files.h"
#include "fuzz_support.h"
#include "game/register.h"

namespace {

// A data folder whose prefabs are the game's own (linked) plus the fuzzed one.
std::filesystem::path dataFolder() {
  static const std::filesystem::path dir = [] {
    auto d = fuzz::scratch() / "data";
    std::filesystem::create_directories(d / "scenes");
    std::filesystem::create_directories(d / "prefabs");
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(engine::findDataDir() / "prefabs", ec))
      std::filesystem::create_symlink(std::filesystem::absolute(e.path()),
                                      d / "prefabs" / e.path().filename(), ec);
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto dir = dataFolder();
#ifdef FUZZ_PREFAB
  fuzz::writeInput(dir / "prefabs" / "fuzzed.json", data, size);
  const std::string scene = R"({"objects": [{"prefab": "fuzzed", "name": "Fuzzed"}]})";
  fuzz::writeInput(dir / "scenes" / "s.json", reinterpret_cast<const uint8_t*>(scene.data()),
                   scene.size());
#else
  fuzz::writeInput(dir / "scenes" / "s.json", data, size);
#endif
  engine::SceneFiles files(dir);
  for (const std::string& p : files.check(fuzz::gameClasses(), "s"))
    fuzz::require(p.find(dir.string()) == 0, "every problem names a file of the data folder");
  return 0;
}
