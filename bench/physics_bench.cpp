// Headless cost of the physics and the game logic on the fixture parking lot, while a car is
// driven into its bay and out again the way the console script does it.
//
// Prints, per lap of the drive:
//   - the wall-clock cost of a 60 fps frame (physics, events, every component's hooks);
//   - the same frame with the time scale at 0 (no physics step), which is the logic alone;
//   - simulated seconds per wall-clock second, at 60 fps frames and at 0.1 s frames.
// Figures only: nothing is asserted. Usage: physics_bench [LAPS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "headless_game.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_files.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Leg {
  float seconds, throttle, steer, brake;
};

// The console script's drive: in, stand, back out, in again.
const Leg kDrive[] = {
    {2.3f, 0.51f, 0, 0}, {1.1f, 0.1f, 0.36f, 0}, {1.1f, 0.1f, -0.36f, 0}, {1.8f, 0, 0, 0},
    {0.8f, 0, 0, 0.6f},  {5.0f, 0, 0, 0},        {1.6f, 0, 0, 1},         {0.3f, 0, 0, 0},
    {2.0f, 0.57f, 0, 0}, {2.1f, 0, 0, 0},        {0.4f, 0, 0, 0.6f},      {2.0f, 0, 0, 0},
};

struct Game : bench::HeadlessGame {
  std::string scene;

  Game() {
    auto files = std::make_unique<engine::SceneFiles>(FC_SOURCE_DATA_DIR);
    scene = files->addSceneFile(FC_FIXTURE);
    world->setSceneSource(std::move(files));
  }

  struct Lap {
    double wallSeconds = 0;
    double simulatedSeconds = 0;
    long frames = 0;
    uint64_t steps = 0;
    std::vector<double> frameMicros;
  };

  // Drives one lap in frames of `dt`; the scene is built fresh first (not timed).
  Lap lap(float dt, float timeScale) {
    world->buildSceneNow(scene);
    world->time().setTimeScale(timeScale);
    engine::InputState& in = world->input();
    in.scripted = true;
    Lap r;
    const uint64_t stepsBefore = engine::PhysicsWorld::of(*world).stepsTaken();
    for (const Leg& leg : kDrive) {
      in.script = {leg.throttle, leg.steer, leg.brake, false};
      const long n = std::max(1L, std::lround(leg.seconds / dt));
      for (long i = 0; i < n; ++i) {
        auto t0 = Clock::now();
        world->runFrame(dt);
        double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        r.frameMicros.push_back(us);
        r.wallSeconds += us * 1e-6;
        r.simulatedSeconds += dt * timeScale;
        ++r.frames;
      }
    }
    r.steps = engine::PhysicsWorld::of(*world).stepsTaken() - stepsBefore;
    return r;
  }
};

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
  const int laps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  Game g;
  g.lap(1.0f / 60, 1);  // warm up
  float lapSeconds = 0;
  for (const Leg& leg : kDrive) lapSeconds += leg.seconds;
  engine::GameObject* car = g.world->findPath("Car");
  std::printf("physics_bench: fixture %s, %d laps of %.1f s, build %s\n", FC_FIXTURE, laps,
              lapSeconds, FC_BUILD_TYPE[0] ? FC_BUILD_TYPE : "(no build type)");
  if (car)
    std::printf("  the car ends the lap at (%.2f, %.2f, %.2f); the bay is at (0, 0, 20)\n",
                car->position().x, car->position().y, car->position().z);

  auto report = [&](const char* what, float dt, float scale) {
    Game::Lap all;
    for (int i = 0; i < laps; ++i) {
      Game::Lap l = g.lap(dt, scale);
      all.wallSeconds += l.wallSeconds;
      all.simulatedSeconds += l.simulatedSeconds;
      all.frames += l.frames;
      all.steps += l.steps;
      all.frameMicros.insert(all.frameMicros.end(), l.frameMicros.begin(), l.frameMicros.end());
    }
    const double perFrame = all.wallSeconds * 1e6 / static_cast<double>(all.frames);
    std::printf("  %-34s %8.2f us/frame mean, %8.2f p50, %8.2f p99", what, perFrame,
                percentile(all.frameMicros, 0.5), percentile(all.frameMicros, 0.99));
    if (all.steps)
      std::printf(", %6.2f us/step, %8.0f simulated s per wall s",
                  all.wallSeconds * 1e6 / static_cast<double>(all.steps),
                  all.simulatedSeconds / all.wallSeconds);
    std::printf("\n");
  };
  report("60 fps frames (physics + logic)", 1.0f / 60, 1);
  report("60 fps frames, time scale 0 (logic)", 1.0f / 60, 0);
  report("0.1 s frames (5 steps each)", 0.1f, 1);
  return 0;
}
