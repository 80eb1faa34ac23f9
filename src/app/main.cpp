// fourcorners: the game's command line and wiring.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "engine/audio/audio.h"
#include "engine/automation/console.h"
#include "engine/core/world.h"
#include "engine/platform/headless.h"
#include "engine/register.h"
#include "engine/scene/scene_files.h"
#include "game/register.h"

namespace {

const char* kUsage =
    "usage: fourcorners [options]\n"
    "  --headless            no window, no GL, no audio device (needs --script)\n"
    "  --script FILE         run a console script (- for standard input); see README.md\n"
    "  --data-dir DIR        where preferences are kept (default: $FOURCORNERS_DATA_DIR,\n"
    "                        else $XDG_DATA_HOME/fourcorners or ~/.local/share/fourcorners)\n"
    "  --scene NAME          the first scene (default MAINMENU)\n"
    "  --scene-file PATH     load the first scene from PATH\n"
    "  --check-data          load every scene under data/, report each problem, and exit\n"
    "  --verbose             print every failure a guarded operation swallows\n"
    "  --help                this text\n";

struct Options {
  bool headless = false;
  bool checkData = false;
  bool verbose = false;
  std::optional<std::string> script, dataDir, scene, sceneFile;
};

[[noreturn]] void usageError(const std::string& message) {
  std::cerr << "fourcorners: " << message << "\n" << kUsage;
  std::exit(2);
}

Options parseArgs(int argc, char** argv) {
  Options o;
  auto value = [&](int& i, const char* flag) -> std::string {
    if (i + 1 >= argc) usageError(std::string(flag) + " needs a value");
    return argv[++i];
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--headless")
      o.headless = true;
    else if (a == "--check-data")
      o.checkData = true;
    else if (a == "--verbose")
      o.verbose = true;
    else if (a == "--script")
      o.script = value(i, "--script");
    else if (a == "--data-dir")
      o.dataDir = value(i, "--data-dir");
    else if (a == "--scene")
      o.scene = value(i, "--scene");
    else if (a == "--scene-file")
      o.sceneFile = value(i, "--scene-file");
    else if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      std::exit(0);
    } else
      usageError("unknown option '" + a + "'");
  }
  if (o.scene && o.sceneFile) usageError("--scene and --scene-file cannot be used together");
  return o;
}

std::filesystem::path userDataDir(const Options& o) {
  if (o.dataDir) return *o.dataDir;
  if (const char* env = std::getenv("FOURCORNERS_DATA_DIR"); env && *env) return env;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / "fourcorners";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local/share/fourcorners";
  return ".";
}

void buildClasses(engine::ClassRegistry& classes) {
  engine::registerEngineClasses(classes);
  game::registerGameClasses(classes);
}

int checkData(const engine::ClassRegistry& classes) {
  engine::SceneFiles files(engine::findDataDir());
  int problems = 0;
  auto names = files.sceneNames();
  for (const std::string& name : names) {
    for (const std::string& p : files.check(classes, name)) {
      std::cerr << p << "\n";
      ++problems;
    }
  }
  if (problems) {
    std::cerr << "check-data: " << problems << " problem(s) in " << names.size() << " scene(s)\n";
    return 1;
  }
  std::cout << "check-data: " << names.size() << " scene(s) under " << files.dataDir().string()
            << ", no problems\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options opts = parseArgs(argc, argv);
  engine::ClassRegistry classes;
  buildClasses(classes);
  if (opts.checkData) return checkData(classes);

  engine::World world(classes);
  world.log().addSink([](const engine::LogLine& line) {
    std::cerr << "[" << engine::logLevelName(line.level) << "] " << line.text << std::endl;
  });
  if (opts.verbose)
    world.setVerboseSink([](const std::string& s) { std::cerr << "[verbose] " << s << std::endl; });
  std::filesystem::path dataDir = userDataDir(opts);
  world.setPreferences(std::make_unique<engine::FilePreferences>(
      dataDir / engine::FilePreferences::kFileName, world.log()));
  world.setDevice(std::make_unique<engine::HeadlessDevice>(world.log()));
  // The real mixer, with no device: game code's sound calls take the same path as in a window.
  engine::installAudio(world, std::make_unique<engine::AudioSystem>());
  auto files = std::make_unique<engine::SceneFiles>(engine::findDataDir());
  std::string firstScene = opts.scene.value_or("MAINMENU");
  if (opts.sceneFile) {
    if (!std::filesystem::is_regular_file(*opts.sceneFile))
      usageError("--scene-file " + *opts.sceneFile + ": no such file");
    firstScene = files->addSceneFile(*opts.sceneFile);
  }
  world.setSceneSource(std::move(files));

  if (!opts.headless) usageError("the windowed game is not built yet; use --headless --script");
  if (!opts.script) usageError("--headless needs --script FILE");

  engine::Console console(world, std::cout, std::cerr);
  engine::addEngineConsoleCommands(console);
  game::addGameConsoleCommands(console);
  console.setFirstScene(firstScene);
  if (*opts.script == "-") return console.run(std::cin, "-");
  std::ifstream in(*opts.script);
  if (!in) usageError("--script " + *opts.script + ": cannot be read");
  return console.run(in, *opts.script);
}
