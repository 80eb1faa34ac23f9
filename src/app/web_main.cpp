// fourcorners in a browser page: the same game and console as the desktop program, on the
// web platform (engine/platform/web_app.h). The page (web_page.js) passes the query's
// `script` and `scene` as --script FILE and --scene NAME; the saved game (and the ghosts) live
// in WebStorage::kFolder, the data under /assets and the UI font under /fonts.
//
// Everything that lives on after main() returns (the frame loop goes on without it) is
// allocated, never on main()'s stack.
#include <emscripten.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/audio.h"
#include "engine/audio/sdl_audio.h"
#include "engine/automation/console.h"
#include "engine/core/world.h"
#include "engine/platform/web_app.h"
#include "engine/platform/web_device.h"
#include "engine/platform/web_storage.h"
#include "engine/platform/window_commands.h"
#include "engine/platform/windowed_app.h"
#include "engine/register.h"
#include "engine/render/material.h"
#include "engine/render/material_file.h"
#include "engine/replay/ghost_store.h"
#include "engine/scene/scene_files.h"
#include "engine/settings/settings_file.h"
#include "game/editor/level_library.h"
#include "game/register.h"
#include "game/settings/game_settings.h"

namespace {

struct WebGame {
  engine::ClassRegistry classes;
  std::unique_ptr<engine::World> world;
  std::unique_ptr<engine::WebStorage> storage;
  std::unique_ptr<engine::WindowedApp> app;
  std::unique_ptr<engine::WebApp> web;
};

struct Options {
  std::optional<std::string> script, scene;
};

// Returns false (after saying why) on an argument the page never passes.
bool parseArgs(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--script" || a == "--scene") && i + 1 < argc) {
      (a == "--script" ? o.script : o.scene) = argv[++i];
    } else {
      std::cerr << "fourcorners: unknown page argument '" << a << "'\n";
      return false;
    }
  }
  return true;
}

int runScript(WebGame& g, const std::string& path, const std::string& firstScene) {
  engine::Console console(*g.world, std::cout, std::cerr, g.web->scriptFrame());
  engine::addEngineConsoleCommands(console);
  game::addGameConsoleCommands(console);
  engine::addWindowCommands(console, g.app.get());
  console.setFirstScene(firstScene);
  std::ifstream in(path);
  if (!in) {
    std::cerr << "fourcorners: --script " << path << ": cannot be read\n";
    return 2;
  }
  return console.run(in, path);
}

}  // namespace

int main(int argc, char** argv) {
  Options opts;
  if (!parseArgs(argc, argv, opts)) {
    EM_ASM({ Module.fcScriptFinished(2); });
    return 2;
  }
  auto* g = new WebGame;  // lives as long as the page
  engine::registerEngineClasses(g->classes);
  game::registerGameClasses(g->classes);
  // The page starts here: every shared flag is zero.
  g->classes.resetSharedFlags();
  g->world = std::make_unique<engine::World>(g->classes);
  engine::World& world = *g->world;
  world.log().addSink([](const engine::LogLine& line) {
    std::cerr << "[" << engine::logLevelName(line.level) << "] " << line.text << std::endl;
  });
  g->storage = std::make_unique<engine::WebStorage>(world.log());
  world.setPreferences(std::make_unique<engine::FilePreferences>(
      std::string(engine::WebStorage::kFolder) + "/" + engine::FilePreferences::kFileName,
      world.log()));
  // The player's settings beside the progress, so they are kept in the browser's storage too.
  game::defineGameSettings(world);
  engine::useSettingsFile(world, std::string(engine::WebStorage::kFolder) + "/" +
                                     engine::SettingsFile::kFileName);
  game::followSteeringSetting(world);
  // The best attempt of each level and car, raced as a ghost: kept in the browser's storage too.
  engine::GhostStore::of(world).setFolder(std::string(engine::WebStorage::kFolder) + "/ghosts");
  game::LevelLibrary::of(world).setFolder(std::string(engine::WebStorage::kFolder) + "/levels");
  world.setSceneSource(std::make_unique<engine::SceneFiles>(engine::findDataDir()));
  for (const std::string& p : engine::loadMaterialFile(engine::MaterialLibrary::of(world),
                                                       engine::findDataDir() / "materials.json"))
    world.log().warning(p);

  // The page decides the size: the window follows the canvas, which fills the page.
  engine::WindowedAppOptions windowed;
  try {
    g->app = std::make_unique<engine::WindowedApp>(world, windowed);
  } catch (const std::exception& e) {
    std::cerr << "fourcorners: " << e.what() << "\n";
    EM_ASM({ Module.fcScriptFinished(1); });
    return 1;
  }
  world.setDevice(std::make_unique<engine::WebDevice>(world.log()));
  g->web = std::make_unique<engine::WebApp>(world, *g->app, *g->storage);
  const std::string firstScene = opts.scene.value_or("MAINMENU");

  if (opts.script) {
    // As on the desktop, a scripted run is silent; Asyncify keeps this frame alive while the
    // script waits for animation frames.
    g->web->finishScript(runScript(*g, *opts.script, firstScene));
    return 0;
  }
  engine::installAudio(world, engine::openSdlAudio(world.log()));
  try {
    world.buildSceneNow(firstScene);
  } catch (const std::exception& e) {
    std::cerr << "fourcorners: the first scene cannot be built: " << e.what() << "\n";
    return 1;
  }
  g->web->start();
  return 0;
}
