// How much each level asks: every level's drive script (tests/scripts/drive_levelNN.fcs) is
// run on the real scene, and for each the figures docs/levels.md tabulates are printed:
//   - the countdown, the time the script took from the countdown's start to the completion,
//     and the share of the countdown left over (the margin);
//   - the narrowest gap the car passed: in every frame, rays at 0.35 m above the ground (over
//     the kerbs, through everything a car can hit) go out from both sides of the car's body at
//     its front, middle and back, and the gap at a station is the width of the free space
//     across the car there (both rays' lengths plus the car's width). A side with nothing
//     within 3 m counts as open, so only a real squeeze between two things is a gap. The
//     narrowest over the whole drive is given, with the spare room beside the car and where;
//   - the shortest space along the car, the same way from its front and back (a parallel
//     parking gap), with the spare room ahead and behind.
// Figures only; nothing is asserted (the script tests check that each drive completes).
//
// Usage: level_margins [LEVEL]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "headless_game.h"
#include "engine/audio/audio.h"
#include "engine/automation/console.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/register.h"
#include "engine/scene/scene_files.h"
#include "engine/vehicle/car_controller.h"
#include "game/level/TimeControl.h"
#include "game/level/gamemanag.h"
#include "game/register.h"

namespace {

constexpr float kRayHeight = 0.35f;
constexpr float kOpen = 3;  // metres: nothing nearer on a side means that side is open

std::string scriptOf(int level) {
  char name[32];
  std::snprintf(name, sizeof name, "/drive_level%02d.fcs", level);
  std::ifstream in(std::string(FC_SCRIPTS_DIR) + name);
  if (!in) {
    std::fprintf(stderr, "level_margins: cannot read the script of level %d\n", level);
    std::exit(1);
  }
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Gap {
  float width = 1e9f;  // metres across the free space
  float carWidth = 0;
  engine::Vec3 at;
  std::string between;
};

// The object a collider belongs to, named for the table: its level's path without the group.
std::string nameOf(const engine::PhysicsWorld::Hit& hit) {
  if (!hit.collider) return "?";
  std::string path = hit.collider->gameObject().path();
  for (const char* prefix : {"Levels/", "Scenery/"}) {
    if (path.rfind(prefix, 0) == 0) {
      path = path.substr(std::string(prefix).size());
      const size_t slash = path.find('/');
      if (slash != std::string::npos) path = path.substr(slash + 1);
    }
  }
  return path;
}

// The shortest space along the car: rays from the middle of its front and back, at the same
// height, forwards and backwards; as for the gaps across, both must meet something within 3 m.
void measureSpace(engine::World& world, const engine::CarController& car, Gap& shortest) {
  const engine::GameObject& o = car.gameObject();
  const auto* box = o.findComponent<engine::Collider>();
  if (!box) return;
  const engine::PhysicsWorld& physics = engine::PhysicsWorld::of(world);
  const engine::Vec3 forward = o.forward();
  const float halfLength = box->size.z * 0.5f + 0.01f;
  const engine::Vec3 middle = o.position() + forward * box->center.z + engine::Vec3{0, kRayHeight, 0};
  auto end = [&](float sign) {
    const engine::Vec3 from = middle + forward * (sign * halfLength);
    return physics.raycast(from, from + forward * (sign * kOpen));
  };
  const auto ahead = end(1), behind = end(-1);
  if (!ahead || !behind) return;
  const float length = ahead->distance + behind->distance + 2 * halfLength;
  if (length < shortest.width) {
    shortest.width = length;
    shortest.carWidth = box->size.z;
    shortest.at = middle;
    shortest.between = nameOf(*behind) + " and " + nameOf(*ahead);
  }
}

void measureGap(engine::World& world, const engine::CarController& car, Gap& narrowest) {
  const engine::GameObject& o = car.gameObject();
  const auto* box = o.findComponent<engine::Collider>();
  if (!box) return;
  const engine::PhysicsWorld& physics = engine::PhysicsWorld::of(world);
  const engine::Vec3 right = o.right(), forward = o.forward();
  const float half = box->size.x * 0.5f, halfLength = box->size.z * 0.5f;
  for (float along : {-halfLength + 0.2f, 0.0f, halfLength - 0.2f}) {
    const engine::Vec3 station =
        o.position() + forward * (box->center.z + along) + engine::Vec3{0, kRayHeight, 0};
    auto side = [&](float sign) {
      const engine::Vec3 from = station + right * (sign * (half + 0.01f));
      return physics.raycast(from, from + right * (sign * kOpen));
    };
    const auto left = side(-1), rightHit = side(1);
    if (!left || !rightHit) continue;
    const float width = left->distance + rightHit->distance + 2 * (half + 0.01f);
    if (width < narrowest.width) {
      narrowest.width = width;
      narrowest.carWidth = box->size.x;
      narrowest.at = station;
      narrowest.between = nameOf(*left) + " and " + nameOf(*rightHit);
    }
  }
}

struct Result {
  bool completed = false;
  float limit = 0, used = 0;
  Gap gap, space;
  std::string carName;
};

Result drive(int level) {
  bench::HeadlessGame game;
  engine::World* world = game.world.get();
  engine::installAudio(*world, std::make_unique<engine::AudioSystem>());
  world->setSceneSource(std::make_unique<engine::SceneFiles>(FC_SOURCE_DATA_DIR));

  Result r;
  r.limit = game::TimeControl::kLevelSeconds[static_cast<size_t>(level - 1)];
  bool done = false;
  std::ostringstream sink;
  engine::Console console(*world, sink, sink, [&](float dt) {
    world->runFrame(dt);
    if (done) return;
    const game::gamemanag* level = nullptr;
    const game::TimeControl* timer = nullptr;
    const engine::CarController* car = nullptr;
    world->forEachObject([&](engine::GameObject& o) {
      if (!o.activeInHierarchy()) return;
      if (!level) level = o.findComponent<game::gamemanag>();
      if (!timer) timer = o.findComponent<game::TimeControl>();
      if (auto* c = o.findComponent<engine::CarController>(); c && !car && c->controls.id()) car = c;
    });
    if (car) {
      measureGap(*world, *car, r.gap);
      measureSpace(*world, *car, r.space);
      r.carName = car->gameObject().name();
    }
    if (level && timer) {
      const engine::GameObject* panel = level->levelcompletePanel.get();
      if (panel && panel->activeInHierarchy()) {
        done = true;
        r.completed = true;
        r.used = r.limit - timer->remaining();
      }
    }
  });
  engine::addEngineConsoleCommands(console);
  game::addGameConsoleCommands(console);
  std::istringstream in(scriptOf(level));
  if (console.run(in, "drive_level.fcs") != 0) {
    std::fprintf(stderr, "level %d: the script failed:\n%s\n", level, sink.str().c_str());
    r.completed = false;
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int only = argc > 1 ? std::atoi(argv[1]) : 0;
  std::printf("| Level | Car | Limit | Scripted time | Left | Margin | Narrowest gap across (spare) | Between | Shortest space along (spare) | Between |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
  for (int level = 1; level <= 10; ++level) {
    if (only && level != only) continue;
    const Result r = drive(level);
    if (!r.completed) {
      std::printf("| %d | %s | %.0f s | not completed | | | | | | |\n", level, r.carName.c_str(), r.limit);
      continue;
    }
    const float left = r.limit - r.used;
    auto gap = [](const Gap& g) {
      char text[64];
      if (g.width > 1e8f)
        std::snprintf(text, sizeof text, "none");
      else
        std::snprintf(text, sizeof text, "%.2f m (%.2f m)", g.width, g.width - g.carWidth);
      return std::string(text);
    };
    std::printf("| %d | %s | %.0f s | %.1f s | %.1f s | %.0f%% | %s | %s | %s | %s |\n", level,
                r.carName.c_str(), r.limit, r.used, left, 100 * left / r.limit, gap(r.gap).c_str(),
                r.gap.between.c_str(), gap(r.space).c_str(), r.space.between.c_str());
  }
  return 0;
}
