// Headless cost of the driving screen: physics and game logic per frame, over all ten levels,
// while each level is driven into its bay exactly as its console script does it
// (tests/scripts/drive_levelNN.fcs), through the real console on the real scene.
//
// For each frame length (the scripts' own 0.05 s, and 60 fps) it prints, per level and over all
// ten: the wall-clock cost of a frame (mean, p50, p99), the cost per physics step, and simulated
// seconds per wall-clock second, each level's from the median of its rounds (with the range of
// the rounds below it). At 60 fps the scripts' checks are left out, since a drive at another
// frame length need not end exactly where the script expects; whether the level was completed
// is shown. A last line gives the cost of a frame with the game frozen (time scale 0, no
// physics step): the logic alone. Every figure is given twice, side by side from the same
// rounds: with the driving aids (guide lines, parking sensors) on, as a player starts, and with
// both switched off in the settings. Figures only; nothing is asserted.
//
// Usage: driving_bench [ROUNDS [LEVEL]]   (each level, or only LEVEL, is driven ROUNDS times per
// frame length)
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "headless_game.h"
#include "engine/audio/audio.h"
#include "engine/automation/console.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/register.h"
#include "engine/scene/scene_files.h"
#include "engine/settings/settings.h"
#include "game/register.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLevels = 10;

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "driving_bench: cannot read %s\n", path.c_str());
    std::exit(1);
  }
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string scriptOf(int level) {
  char name[32];
  std::snprintf(name, sizeof name, "/drive_level%02d.fcs", level);
  return readFile(std::string(FC_SCRIPTS_DIR) + name);
}

// The script at another frame length: its checks dropped, its final wait kept as a wait.
std::string atFrameLength(const std::string& script, const char* dt) {
  std::istringstream in(script);
  std::string out, line;
  while (std::getline(in, line)) {
    if (line.rfind("dt ", 0) == 0) line = std::string("dt ") + dt;
    if (line.rfind("until ", 0) == 0) line = "seconds 4";
    if (line.rfind("expect", 0) == 0 || line.rfind("print", 0) == 0) continue;
    out += line + "\n";
  }
  return out;
}

struct Run {
  std::vector<double> frameMicros;
  double wallSeconds = 0;
  double simulatedSeconds = 0;
  uint64_t steps = 0;
  bool completed = false;

  void add(const Run& r) {
    frameMicros.insert(frameMicros.end(), r.frameMicros.begin(), r.frameMicros.end());
    wallSeconds += r.wallSeconds;
    simulatedSeconds += r.simulatedSeconds;
    steps += r.steps;
  }
};

// One headless game, as `fourcorners --headless --script` builds it.
struct Game : bench::HeadlessGame {
  bool reportedFailure_ = false;

  explicit Game(bool aids) {
    engine::installAudio(*world, std::make_unique<engine::AudioSystem>());
    world->setSceneSource(std::make_unique<engine::SceneFiles>(FC_SOURCE_DATA_DIR));
    engine::Settings& settings = engine::Settings::of(*world);
    for (const char* name : {"view.guide-lines", "view.parking-sensors"}) {
      settings.defineBool(name, true);
      settings.setBool(name, aids);
    }
  }

  // Runs `script` on a fresh console, timing every frame; the first scene is built outside the
  // timing (it is built by the console before its first frame).
  Run drive(const std::string& script, bool mustPark = true) {
    Run r;
    engine::PhysicsWorld& physics = engine::PhysicsWorld::of(*world);
    const uint64_t stepsBefore = physics.stepsTaken();
    const double clockBefore = world->time().clock();
    std::ostringstream sink;
    engine::Console console(*world, sink, sink, [&](float dt) {
      auto t0 = Clock::now();
      world->runFrame(dt);
      double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
      r.frameMicros.push_back(us);
      r.wallSeconds += us * 1e-6;
    });
    engine::addEngineConsoleCommands(console);
    game::addGameConsoleCommands(console);
    console.setFirstScene("levlscene");
    std::istringstream in(script + "expect active @gamemanag.levelcompletePanel true\n");
    r.completed = console.run(in, "bench") == 0;
    // A drive that did not end parked says why once, so a broken script is not only a zero.
    if (mustPark && !r.completed && !reportedFailure_) {
      reportedFailure_ = true;
      std::fprintf(stderr, "driving_bench: a drive did not end parked; its console said:\n%s",
                   sink.str().c_str());
    }
    r.steps = physics.stepsTaken() - stepsBefore;
    r.simulatedSeconds = world->time().clock() - clockBefore;
    return r;
  }

  // Frames of the frozen game on the level's start: the logic alone.
  Run frozen(int level, int frames) {
    std::string script = "set-pref level " + std::to_string(level) +
                         "\nscene levlscene\nframes 2\nset-timescale 0\nframes " +
                         std::to_string(frames) + "\n";
    Run r = drive(script, false);
    r.frameMicros.erase(r.frameMicros.begin(), r.frameMicros.begin() + 2);
    r.steps = 0;  // the two frames before the freeze are left out
    return r;
  }
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

void report(const char* what, const Run& r, bool showCompleted, bool completed) {
  double mean = 0;
  for (double us : r.frameMicros) mean += us;
  mean /= std::max<size_t>(1, r.frameMicros.size());
  std::printf("  %-22s %6zu frames %8.2f us/frame mean %8.2f p50 %8.2f p99", what,
              r.frameMicros.size(), mean, percentile(r.frameMicros, 0.5),
              percentile(r.frameMicros, 0.99));
  if (r.steps)
    std::printf(" %7.2f us/step %7.0f sim s/wall s", r.wallSeconds * 1e6 / double(r.steps),
                r.simulatedSeconds / r.wallSeconds);
  if (showCompleted) std::printf("  %s", completed ? "parked" : "NOT PARKED");
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const int only = argc > 2 ? std::atoi(argv[2]) : 0;
  std::array<std::string, kLevels> scripts;
  for (int i = 0; i < kLevels; ++i) scripts[static_cast<size_t>(i)] = scriptOf(i + 1);
  std::printf("driving_bench: the ten drive_levelNN.fcs drives, %d round(s), build %s\n", rounds,
              FC_BUILD_TYPE[0] ? FC_BUILD_TYPE : "(no build type)");

  struct Variant {
    const char* title;
    const char* dt;  // nullptr: the scripts as they are
  };
  // Each round drives a level with the aids on and then off, so both see the same machine.
  const bool aidsOf[2] = {true, false};
  const char* suffix[2] = {"", ", no aids"};
  for (const Variant& v : {Variant{"0.05 s frames, as the scripts drive", nullptr},
                           Variant{"60 fps frames", "0.0166667"}}) {
    std::printf("%s:\n", v.title);
    Game warmUp(true);
    warmUp.drive(v.dt ? atFrameLength(scripts[0], v.dt) : scripts[0]);
    Run all[2];
    for (int level = 1; level <= kLevels; ++level) {
      if (only && level != only) continue;
      const std::string& s = scripts[static_cast<size_t>(level - 1)];
      const std::string script = v.dt ? atFrameLength(s, v.dt) : s;
      // The median round, with the quickest and slowest beside it: on a shared machine one
      // round alone says as much about what else was running as about the game.
      std::vector<Run> levelRuns[2];
      bool completed[2] = {true, true};
      for (int round = 0; round < rounds; ++round)
        for (int a = 0; a < 2; ++a) {
          Game g(aidsOf[a]);
          levelRuns[a].push_back(g.drive(script));
          completed[a] = completed[a] && levelRuns[a].back().completed;
        }
      for (int a = 0; a < 2; ++a) {
        std::vector<Run>& runs = levelRuns[a];
        std::sort(runs.begin(), runs.end(),
                  [](const Run& x, const Run& y) { return x.wallSeconds < y.wallSeconds; });
        const Run& median = runs[runs.size() / 2];
        const std::string name = "level " + std::to_string(level) + suffix[a];
        report(name.c_str(), median, true, completed[a]);
        if (runs.size() > 1)
          std::printf(
              "  %-12s rounds from %.2f to %.2f us/frame\n", "",
              runs.front().wallSeconds * 1e6 /
                  static_cast<double>(std::max<size_t>(1, runs.front().frameMicros.size())),
              runs.back().wallSeconds * 1e6 /
                  static_cast<double>(std::max<size_t>(1, runs.back().frameMicros.size())));
        all[a].add(median);
      }
    }
    for (int a = 0; a < 2; ++a)
      report((std::string("all ten") + suffix[a]).c_str(), all[a], false, true);
  }
  Run frozen[2];
  for (int level = 1; level <= kLevels; ++level) {
    if (only && level != only) continue;
    Run best[2];
    for (int round = 0; round < rounds; ++round)
      for (int a = 0; a < 2; ++a) {
        Game g(aidsOf[a]);
        Run r = g.frozen(level, 300);
        r.wallSeconds = 0;
        for (double us : r.frameMicros) r.wallSeconds += us * 1e-6;
        if (round == 0 || r.wallSeconds < best[a].wallSeconds) best[a] = r;
      }
    for (int a = 0; a < 2; ++a) frozen[a].add(best[a]);
  }
  std::printf("frozen (time scale 0), 60 fps:\n");
  for (int a = 0; a < 2; ++a)
    report((std::string("all ten") + suffix[a]).c_str(), frozen[a], false, true);
  return 0;
}
