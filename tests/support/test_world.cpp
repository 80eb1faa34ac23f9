/*
 * Builds a headless game and steps it frame by frame for tests. The constructor fills the class
 * registry, creates the world on it, then hands over device, audio and scene source. Scripts get a
 * world of their own, and scene text passes through a temporary file.
 */
#include "support/test_world.h"

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/register.h"
#include "game/register.h"
#include "game/settings/game_settings.h"

namespace testing_support {

TestWorld::TestWorld(ExtraClasses extra) {
  engine::registerEngineClasses(classes_);
  game::registerGameClasses(classes_);
  if (extra) extra(classes_);
  // Each fixture is a fresh app start.
  classes_.resetSharedFlags();
  world_ = std::make_unique<engine::World>(classes_);
  // Every setting at its default, in memory only, as the app has them before its file.
  game::defineGameSettings(*world_);
  game::followSteeringSetting(*world_);
  auto device = std::make_unique<engine::HeadlessDevice>(world_->log());
  device->overrideNetwork(engine::NetworkReachability::NotReachable);
  // The world takes ownership in the move below, so the raw pointer is taken first; scenes_
  // follows the same pattern.
  device_ = device.get();
  world_->setDevice(std::move(device));
  world_->setAudio(std::make_unique<engine::HeadlessAudio>());
  auto scenes = std::make_unique<engine::SceneFiles>(FC_SOURCE_DATA_DIR);
  scenes_ = scenes.get();
  world_->setSceneSource(std::move(scenes));
}

void TestWorld::frames(int n, float dt) {
  for (int i = 0; i < n; ++i) world_->runFrame(dt);
}

void TestWorld::seconds(float s, float dt) {
  // A part frame rounds up: 0.5 s at dt 0.2 gives 2.5, so 3 frames. An excess under 1e-6 from
  // rounding adds none.
  frames(static_cast<int>(std::ceil(s / dt - 1e-6)), dt);
}

void TestWorld::loadSceneText(const std::string& name, const std::string& json) {
  // One folder serves every call until the process exits, so reusing a name overwrites the earlier
  // file.
  static TempDir dir;
  auto file = dir.path() / (name + ".json");
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // file is added.
  std::ofstream(file) << json;
  scenes_->addSceneFile(file);
  world_->buildSceneNow(name);
}

engine::GameObject& TestWorld::object(const std::string& path) {
  engine::GameObject* o = world_->findPath(path);
  if (!o) throw std::runtime_error("test: no object " + path);
  return *o;
}

ScriptResult runScript(const std::string& script, TestWorld::ExtraClasses extra,
                       const std::string& fileName) {
  TestWorld t(std::move(extra));
  std::ostringstream out, err;
  engine::Console console(t.world(), out, err);
  engine::addEngineConsoleCommands(console);
  game::addGameConsoleCommands(console);
  std::istringstream in(script);
  int status = console.run(in, fileName);
  return {status, out.str(), err.str()};
}

TempDir::TempDir() {
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() /
          ("fourcorners-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // With an error code, a failed removal is ignored instead of throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string testNameOf(const char* reason) {
  std::string name;
  bool upper = true;
  for (const char* c = reason; *c; ++c) {
    // Other characters are dropped and capitalise the next one kept: "top-left 2x" gives
    // "TopLeft2x".
    if (!std::isalnum(static_cast<unsigned char>(*c))) {
      upper = true;
      continue;
    }
    name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
    upper = false;
  }
  return name;
}

}  // namespace testing_support
