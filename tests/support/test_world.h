// A headless game for tests: the engine's and the game's classes (plus any a test adds), a
// World with headless services and in-memory preferences, and the real data folder.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/automation/console.h"
#include "engine/core/world.h"
#include "engine/platform/headless.h"
#include "engine/scene/scene_files.h"

namespace testing_support {

class TestWorld {
 public:
  using ExtraClasses = std::function<void(engine::ClassRegistry&)>;
  explicit TestWorld(ExtraClasses extra = {});

  engine::World& world() { return *world_; }
  engine::ClassRegistry& classes() { return classes_; }
  engine::HeadlessDevice& device() { return *device_; }
  engine::SceneFiles& scenes() { return *scenes_; }
  engine::Log& log() { return world_->log(); }

  // Runs `n` frames of `dt` unscaled seconds each.
  void frames(int n, float dt = 1.0f / 60.0f);
  // Runs frames of `dt` until `seconds` of unscaled time have passed.
  void seconds(float seconds, float dt = 1.0f / 60.0f);
  // Builds a scene at once from JSON text (written to a temporary file).
  void loadSceneText(const std::string& name, const std::string& json);
  // Builds one of the real scenes under data/scenes.
  void loadScene(const std::string& name) { world_->buildSceneNow(name); }
  engine::GameObject& object(const std::string& path);

 private:
  engine::ClassRegistry classes_;
  std::unique_ptr<engine::World> world_;
  engine::HeadlessDevice* device_ = nullptr;
  engine::SceneFiles* scenes_ = nullptr;
};

// Runs a console script against a fresh TestWorld; returns the exit status and what the
// console wrote.
struct ScriptResult {
  int status;
  std::string out;
  std::string err;
};
ScriptResult runScript(const std::string& script, TestWorld::ExtraClasses extra = {},
                       const std::string& fileName = "test.fcs");

// A parameterised test's name from its row's reason, the words run together ("a banner at
// the top" -> "ABannerAtTheTop").
std::string testNameOf(const char* reason);

// A folder under the system's temporary directory, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace testing_support
