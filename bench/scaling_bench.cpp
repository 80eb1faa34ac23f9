// How the headless cost of a frame (physics and game logic) grows with what a level holds:
// static boxes (scenery), active boxes (dynamic bodies kept awake on the ground) and cars
// (the saloon's prefab, idling on their wheels), and a car idling in a yard of static boxes
// standing all round it, 4 m apart. Each case is a scene built from scratch.
//
// Prints, per case, the cost of a 60 fps frame in microseconds: the median over the measured
// frames with the fastest and slowest frame, and what the case adds to the empty scene's
// median. Figures only: nothing is asserted.
// Usage: scaling_bench [FRAMES [static|active|cars|yard]]
//   FRAMES: measured frames per case, after 60 warm-up frames; the word runs only those cases.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "headless_game.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_files.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Case {
  int staticBoxes = 0, activeBoxes = 0, cars = 0, yardBoxes = 0;
};

std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}

// Objects on a square grid `spacing` metres apart, starting at (x0, z0).
std::string grid(const char* prefix, int count, float x0, float z0, float spacing, float y,
                 const std::string& components) {
  std::string out;
  const int side = std::max(1, static_cast<int>(std::ceil(std::sqrt(count))));
  for (int i = 0; i < count; ++i) {
    const float x = x0 + static_cast<float>(i % side) * spacing;
    const float z = z0 + static_cast<float>(i / side) * spacing;
    out += ",\n{\"name\": \"" + std::string(prefix) + std::to_string(i) + "\", \"position\": [" +
           num(x) + ", " + num(y) + ", " + num(z) + "], \"components\": [" + components + "]}";
  }
  return out;
}

std::string sceneText(const Case& c) {
  std::string s = R"({"objects": [
{"name": "Ground", "position": [0, -0.5, 0],
 "components": [{"type": "Collider", "shape": "box", "size": [4000, 1, 4000]}]})";
  // Scenery well away from the moving things, as most of a level is.
  s += grid("Static", c.staticBoxes, 200, -1000, 3, 0.5f,
            R"({"type": "Collider", "shape": "box", "size": [1, 1, 1]})");
  s += grid("Active", c.activeBoxes, -200, -200, 2, 0.5f,
            R"({"type": "Rigidbody", "mass": 10, "neverSleep": true},
               {"type": "Collider", "shape": "box", "size": [1, 1, 1]})");
  // The yard: a square of boxes centred on the first car, none closer to it than 2 m.
  const int yardSide = static_cast<int>(std::ceil(std::sqrt(c.yardBoxes)));
  s += grid("Yard", c.yardBoxes, 2.0f - 4.0f * static_cast<float>(yardSide / 2),
            102.0f - 4.0f * static_cast<float>(yardSide / 2), 4, 0.5f,
            R"({"type": "Collider", "shape": "box", "size": [1, 1, 1]})");
  for (int i = 0; i < c.cars; ++i)
    s += ",\n{\"name\": \"Car" + std::to_string(i) + "\", \"prefab\": \"car_saloon\", " +
         "\"position\": [" + num(i * 6.0) + ", 0.6, 100]}";
  return s + "\n]}\n";
}

struct Result {
  double median = 0, fastest = 0, slowest = 0;
};

Result measure(const Case& c, int frames, const std::filesystem::path& dir) {
  bench::HeadlessGame game;
  engine::World* world = game.world.get();
  const auto file =
      dir / ("scaling_" + std::to_string(c.staticBoxes) + "_" + std::to_string(c.activeBoxes) +
             "_" + std::to_string(c.cars) + "_" + std::to_string(c.yardBoxes) + ".json");
  std::ofstream(file) << sceneText(c);
  auto files = std::make_unique<engine::SceneFiles>(FC_SOURCE_DATA_DIR);
  const std::string scene = files->addSceneFile(file.string());
  world->setSceneSource(std::move(files));
  world->buildSceneNow(scene);
  for (int i = 0; i < 60; ++i) world->runFrame(1.0f / 60);
  std::vector<double> us;
  us.reserve(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    const auto t0 = Clock::now();
    world->runFrame(1.0f / 60);
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  std::filesystem::remove(file);
  std::sort(us.begin(), us.end());
  return {us[us.size() / 2], us.front(), us.back()};
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
  const std::string only = argc > 2 ? argv[2] : "";
  if (!only.empty() && only != "static" && only != "active" && only != "cars" && only != "yard") {
    std::fprintf(stderr, "scaling_bench: expected static, active, cars or yard, got '%s'\n",
                 only.c_str());
    return 2;
  }
  auto runs = [&](const char* group) { return only.empty() || only == group; };
  const auto dir = std::filesystem::temp_directory_path();
  std::printf("scaling_bench: %d frames of 1/60 s per case after 60 warm-up frames, build %s\n",
              frames, FC_BUILD_TYPE[0] ? FC_BUILD_TYPE : "(no build type)");
  std::printf("  %-22s %12s %22s %14s\n", "case", "median us", "min-max us", "added us");
  const Result empty = measure({}, frames, dir);
  auto row = [&](const char* what, int n, const Case& c) {
    const Result r = measure(c, frames, dir);
    char label[64];
    std::snprintf(label, sizeof label, "%s %d", what, n);
    std::printf("  %-22s %12.1f %10.1f - %-10.1f %14.1f\n", label, r.median, r.fastest, r.slowest,
                r.median - empty.median);
    std::fflush(stdout);
  };
  std::printf("  %-22s %12.1f %10.1f - %-10.1f %14s\n", "empty (ground only)", empty.median,
              empty.fastest, empty.slowest, "");
  if (runs("static"))
    for (int n : {10, 100, 1000, 10000}) row("static boxes", n, {n, 0, 0});
  if (runs("active"))
    for (int n : {10, 100, 1000, 10000}) row("active boxes", n, {0, n, 0});
  if (runs("cars"))
    for (int n : {1, 2, 4, 8, 16}) row("cars", n, {0, 0, n});
  if (runs("yard"))
    for (int n : {100, 1000, 10000}) row("1 car, yard boxes", n, {0, 0, 1, n});
  return 0;
}
