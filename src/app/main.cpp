// fourcorners: the game's command line and wiring.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "app/game_icon.h"
#include "engine/audio/audio.h"
#include "engine/audio/sdl_audio.h"
#include "engine/automation/console.h"
#include "engine/core/safe_file.h"
#include "engine/core/version.h"
#include "engine/core/world.h"
#include "engine/platform/crash_report.h"
#include "engine/platform/headless.h"
#include "engine/platform/log_file.h"
#include "engine/platform/user_dirs.h"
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
#include "game/yard/yard_theme.h"

namespace {

const char* kUsage =
    "usage: fourcorners [options]\n"
    "  (no options)          play in a window\n"
    "  --headless            no window, no GL, no audio device (needs --script)\n"
    "  --script FILE         run a console script (- for standard input); see README.md;\n"
    "                        without --headless it runs in a window, frame by frame\n"
    "  --screenshot FILE     render frames in a 1280x720 window, save the last as PNG, quit\n"
    "  --frames N            frames rendered before the screenshot (default 60)\n"
    "  --data-dir DIR        one folder for everything the game writes (default:\n"
    "                        $FOURCORNERS_DATA_DIR, else the XDG folders: progress in\n"
    "                        $XDG_DATA_HOME/fourcorners, settings in\n"
    "                        $XDG_CONFIG_HOME/fourcorners, logs and crash reports in\n"
    "                        $XDG_STATE_HOME/fourcorners)\n"
    "  --scene NAME          the first scene (default MAINMENU)\n"
    "  --scene-file PATH     load the first scene from PATH\n"
    "  --check-data          load every scene under data/, report each problem, and exit\n"
    "  --verbose             print every failure a guarded operation swallows\n"
    "  --version             print the version and exit\n"
    "  --help                this text\n";

struct Options {
  bool headless = false;
  bool checkData = false;
  bool verbose = false;
  std::optional<std::string> script, dataDir, scene, sceneFile, screenshot;
  std::optional<long> frames;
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
    else if (a == "--screenshot")
      o.screenshot = value(i, "--screenshot");
    else if (a == "--frames") {
      std::string v = value(i, "--frames");
      char* end = nullptr;
      long n = std::strtol(v.c_str(), &end, 10);
      if (v.empty() || *end || n < 1 || n > 1000000)
        usageError("--frames needs a whole number from 1 to 1000000, got '" + v + "'");
      o.frames = n;
    } else if (a == "--version") {
      std::cout << "fourcorners " << engine::projectVersion() << "\n";
      std::exit(0);
    } else if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      std::exit(0);
    } else
      usageError("unknown option '" + a + "'");
  }
  if (o.scene && o.sceneFile) usageError("--scene and --scene-file cannot be used together");
  if (o.screenshot && o.headless) usageError("--screenshot needs a window; leave out --headless");
  if (o.screenshot && o.script)
    usageError(
        "--screenshot and --script cannot be used together; use the script's screenshot "
        "command");
  if (o.frames && !o.screenshot) usageError("--frames goes with --screenshot");
  return o;
}

// A file named on the command line must be a regular file that exists; anything else is a
// usage error naming the option and the path (a name too long for the system included).
void requireRegularFile(const char* flag, const std::string& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  std::string why;
  if (ec && ec != std::errc::no_such_file_or_directory)
    why = ec.message();
  else if (!std::filesystem::exists(status))
    why = "no such file";
  else if (std::filesystem::is_directory(status))
    why = "a directory, not a file";
  else if (!std::filesystem::is_regular_file(status))
    why = "not a regular file";
  if (!why.empty()) usageError(std::string(flag) + " " + path + ": " + why);
}

void buildClasses(engine::ClassRegistry& classes) {
  engine::registerEngineClasses(classes);
  game::registerGameClasses(classes);
}

// The game's data folder, or the end of the run with a message saying where it looked (in the
// log file too, when there is one: a game started from a desktop menu has no terminal).
std::filesystem::path gameDataDir(engine::LogFile* logFile = nullptr) {
  try {
    return engine::findDataDir();
  } catch (const std::exception& e) {
    std::cerr << "fourcorners: " << e.what() << "\n";
    if (logFile) logFile->write({engine::LogLevel::Error, e.what()});
    std::exit(1);
  }
}

int checkData(const engine::ClassRegistry& classes, const std::filesystem::path& gameData) {
  engine::SceneFiles files(gameData);
  int problems = 0;
  {
    engine::MaterialLibrary library;
    for (const std::string& p : engine::loadMaterialFile(library, gameData / "materials.json")) {
      std::cerr << p << "\n";
      ++problems;
    }
    // The themes name materials, so they are read against the library just loaded.
    for (const std::string& p : game::checkYardThemes(gameData, library)) {
      std::cerr << p << "\n";
      ++problems;
    }
  }
  auto names = files.sceneNames();
  for (const std::string& name : names) {
    for (const std::string& p : files.check(classes, name)) {
      std::cerr << p << "\n";
      ++problems;
    }
  }
  if (problems) {
    std::cerr << "check-data: " << problems << " problem(s) in " << names.size()
              << " scene(s), the materials and the themes\n";
    return 1;
  }
  std::cout << "check-data: " << names.size() << " scene(s), the materials and the themes under "
            << files.dataDir().string() << ", no problems\n";
  return 0;
}

int runScript(engine::World& world, const Options& opts, const std::string& firstScene,
              engine::WindowedApp* app) {
  std::function<void(float)> frame;
  if (app) frame = [app](float dt) { app->frame(dt); };
  engine::Console console(world, std::cout, std::cerr, frame);
  engine::addEngineConsoleCommands(console);
  game::addGameConsoleCommands(console);
  engine::addWindowCommands(console, app);
  console.setFirstScene(firstScene);
  if (*opts.script == "-") return console.run(std::cin, "-");
  // A script is read whole, within a size no hand-written or generated script comes near, so
  // a huge file is refused with a message instead of being read into memory line by line.
  constexpr size_t kMaxScriptBytes = 16u << 20;
  const engine::FileRead read = engine::readRegularFile(*opts.script, kMaxScriptBytes);
  if (!read.ok())
    usageError("--script " + *opts.script + ": " +
               (read.status == engine::FileRead::Status::Missing ? std::string("no such file")
                                                                 : read.error));
  std::istringstream in(read.content);
  return console.run(in, *opts.script);
}

int runWindowed(engine::World& world, const Options& opts, const std::string& firstScene,
                const engine::UserDirs& dirs) {
  engine::WindowedAppOptions windowed;
  windowed.drawIcon = [] {
    constexpr int kIconSize = 64;
    return engine::WindowIcon{kIconSize, app::drawGameIcon(kIconSize)};
  };
  const bool interactive = !opts.script && !opts.screenshot;
  if (interactive) {
    // A player's window opens as they left it; scripted and screenshot runs always get the
    // same 1280x720 window, so their pictures compare, and vsync off, so they run at once.
    // Earlier versions kept the size with the preferences; it moves to the config folder.
    auto file = dirs.config / engine::WindowSettings::kFileName;
    windowed.window.size =
        dirs.single ? engine::loadWindowSettings(file, world.log())
                    : engine::loadWindowSettings(
                          file, dirs.data / engine::WindowSettings::kFileName, world.log());
    windowed.settingsFile = file;
  } else {
    windowed.window.vsync = false;
  }
  windowed.adaptQuality = !opts.screenshot;
  std::unique_ptr<engine::WindowedApp> app;
  try {
    app = std::make_unique<engine::WindowedApp>(world, windowed);
  } catch (const std::exception& e) {
    std::cerr << "fourcorners: " << e.what() << "\n"
              << "fourcorners: without a display, use --headless --script FILE\n";
    return 1;
  }
  // A player hears the game; scripted and screenshot runs stay silent. The sound device must
  // close while SDL is still up, so the device-less mixer takes over before the window goes.
  struct DeviceAudio {
    engine::World& world;
    ~DeviceAudio() { engine::installAudio(world, std::make_unique<engine::AudioSystem>()); }
  };
  std::optional<DeviceAudio> deviceAudio;
  if (interactive) {
    engine::installAudio(world, engine::openSdlAudio(world.log()));
    deviceAudio.emplace(DeviceAudio{world});
  }
  if (opts.script) return runScript(world, opts, firstScene, app.get());

  try {
    world.buildSceneNow(firstScene);
  } catch (const std::exception& e) {
    std::cerr << "fourcorners: the first scene cannot be built: " << e.what() << "\n";
    return 1;
  }
  if (opts.screenshot) {
    const long frames = opts.frames.value_or(60);
    const std::filesystem::path file = *opts.screenshot;
    for (long i = 1; i < frames; ++i) app->frame(1.0f / 60.0f);
    return app->frame(1.0f / 60.0f, &file) ? 0 : 1;
  }
  app->run();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options opts = parseArgs(argc, argv);
  if (opts.script && *opts.script != "-") {
    requireRegularFile("--script", *opts.script);
    if (!std::ifstream(*opts.script)) usageError("--script " + *opts.script + ": cannot be read");
  }
  if (opts.sceneFile) requireRegularFile("--scene-file", *opts.sceneFile);
  engine::ClassRegistry classes;
  buildClasses(classes);
  // The app starts here: every shared flag is zero, whatever the data check builds later.
  classes.resetSharedFlags();
  if (opts.checkData) return checkData(classes, gameDataDir());

  const engine::UserDirs dirs = engine::resolveUserDirs(
      opts.dataDir ? std::optional<std::filesystem::path>(*opts.dataDir) : std::nullopt);
  // The log file and the crash reporter come first, so a failure anywhere later is on record.
  engine::LogFile logFile(dirs.state);
  const std::string program = std::string("Four Corners ") + engine::projectVersion();
  std::string commandLine;
  for (int i = 1; i < argc; ++i) commandLine += std::string(" ") + argv[i];
  logFile.writeNote(program + " started (process " + std::to_string(::getpid()) + "): fourcorners" +
                    commandLine);
  const std::optional<std::filesystem::path> lastCrash = engine::takeCrashNotice(dirs.state);
  engine::pruneCrashReports(dirs.state, engine::kCrashReportsKept - 1);
  engine::installCrashReporter({dirs.state, program, logFile.path(), logFile.fd()});
  const std::filesystem::path gameData = gameDataDir(&logFile);

  engine::World world(classes);
  world.log().addSink([&logFile](const engine::LogLine& line) {
    std::cerr << "[" << engine::logLevelName(line.level) << "] " << line.text << std::endl;
    logFile.write(line);
  });
  if (opts.verbose)
    world.setVerboseSink([&logFile](const std::string& s) {
      std::cerr << "[verbose] " << s << std::endl;
      logFile.writeNote("[verbose] " + s);
    });
  if (!logFile.ok()) world.log().warning(logFile.problem() + "; logging to standard error only");
  if (lastCrash) world.log().warning("The last run crashed; its report is " + lastCrash->string());
  world.setPreferences(std::make_unique<engine::FilePreferences>(
      dirs.data / engine::FilePreferences::kFileName, world.log()));
  game::defineGameSettings(world);
  engine::useSettingsFile(world, dirs.config / engine::SettingsFile::kFileName);
  game::followSteeringSetting(world);
  // The best attempt of each level and car, raced as a ghost.
  engine::GhostStore::of(world).setFolder(dirs.data / "ghosts");
  game::LevelLibrary::of(world).setFolder(dirs.data / "levels");
  world.setDevice(std::make_unique<engine::HeadlessDevice>(world.log()));
  // The real mixer, with no device: game code's sound calls take the same path as in a window.
  engine::installAudio(world, std::make_unique<engine::AudioSystem>());
  auto files = std::make_unique<engine::SceneFiles>(gameData);
  std::string firstScene = opts.scene.value_or("MAINMENU");
  if (opts.sceneFile) firstScene = files->addSceneFile(*opts.sceneFile);
  world.setSceneSource(std::move(files));

  for (const std::string& p :
       engine::loadMaterialFile(engine::MaterialLibrary::of(world), gameData / "materials.json"))
    world.log().warning(p);

  if (opts.headless) {
    if (!opts.script) usageError("--headless needs --script FILE");
    return runScript(world, opts, firstScene, nullptr);
  }
  return runWindowed(world, opts, firstScene, dirs);
}
