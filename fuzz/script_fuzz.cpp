// Console scripts against the game's real scenes: any script ends with a status, never a
// crash. Each run is a fresh start of the game (new World, shared flags at zero, preferences
// in memory) with a budget of frames, so random numbers cannot make it run for ever.
#include <sstream>

#include "engine/automation/console.h"
#include "engine/platform/headless.h"
#include "engine/register.h"
#include "engine/scene/scene_files.h"
#include "fuzz_support.h"
#include "game/editor/level_library.h"
#include "game/register.h"

namespace {

constexpr long kFrameBudget = 600;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::gameClasses().resetSharedFlags();
  engine::World world(fuzz::gameClasses());
  auto device = std::make_unique<engine::HeadlessDevice>(world.log());
  device->overrideNetwork(engine::NetworkReachability::NotReachable);
  world.setDevice(std::move(device));
  world.setAudio(std::make_unique<engine::HeadlessAudio>());
  world.setSceneSource(std::make_unique<engine::SceneFiles>(engine::findDataDir()));
  // Scripts may save levels: into the scratch folder, never the working directory.
  game::LevelLibrary::of(world).setFolder(fuzz::scratch() / "levels");
  std::ostringstream out, err;
  engine::Console console(world, out, err);
  engine::addEngineConsoleCommands(console);
  game::addGameConsoleCommands(console);
  console.setFrameBudget(kFrameBudget);
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  const int status = console.run(in, "fuzz.fcs");
  fuzz::require(status >= 0 && status <= 3, "a script ends with one of the console's statuses");
  return 0;
}
