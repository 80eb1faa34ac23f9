/*
 * Turns the words of three script commands into drives of the player's car. The words become a
 * list of ground points and a direction, and a loop then feeds a PathDriver's command into the
 * world's scripted input and runs the game one frame at a time until the driver has finished. A
 * mistake in the words or a missing car throws ConsoleError, while a drive that cannot be
 * completed throws ExpectationFailed. The cruise speed is a single value shared by the commands,
 * so a change made by one holds for the drives after it.
 */
#include "engine/vehicle/path_driver_console.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/automation/console.h"
#include "engine/core/reflection.h"
#include "engine/vehicle/car_controller.h"
#include "engine/vehicle/driving_controls.h"
#include "engine/vehicle/path_driver.h"

namespace engine {
namespace {

constexpr float kDefaultCruise = 4;
constexpr float kMinCruise = 0.5f, kMaxCruise = 15;
// However slow the drive, it may take this many seconds more than three times its length at
// the cruise speed before it counts as failed.
constexpr float kSpareSeconds = 20;

std::string point(Vec2 p) {
  return "(" + detail::formatNumber(p.x) + ", " + detail::formatNumber(p.y) + ")";
}

// The player's car: the first shown car that has driving controls.
CarController* playersCar(World& world) {
  // The walk over the objects is not cut short: once a car is found, the callback returns at once
  // for the rest, so the first match in the world's order wins. Null when none matches, which
  // runDrive reports.
  CarController* found = nullptr;
  world.forEachObject([&](GameObject& o) {
    if (found) return;
    if (auto* car = o.findComponent<CarController>();
        car && car->isActiveAndEnabled() && car->controls.id())
      found = car;
  });
  return found;
}

// Points are ground positions: a Vec2's x is the world X and its y the world Z.
struct Drive {
  std::vector<Vec2> points;
  DriveDirection direction = DriveDirection::Forward;
};

// X Z pairs, then optionally the direction; `what` names the command in messages.
Drive parseDrive(const Console::Args& a, const std::string& what) {
  Drive d;
  // Stops one short of the last word, the only place a direction may stand. Words are counted from
  // 1 in the message: "1 2 forward 3 4" complains of word 3.
  for (size_t i = 0; i + 1 < a.size(); ++i)
    if (a[i] == "forward" || a[i] == "reverse")
      throw ConsoleError(what + ": the direction goes after the points, got '" + a[i] +
                         "' as word " + std::to_string(i + 1));
  // How many words are coordinates: "3 8 reverse" has three words, of which two remain.
  size_t numbers = a.size();
  if (!a.empty() && (a.back() == "forward" || a.back() == "reverse")) {
    d.direction = a.back() == "forward" ? DriveDirection::Forward : DriveDirection::Reverse;
    --numbers;
  } else if (!a.empty() && a.size() % 2 == 1) {
    // An odd count without a known direction is read as a misspelt one, so "3 8 back" is told
    // about "back". The message about an X without its Z below is left for cases such as "3
    // forward".
    throw ConsoleError(what + ": the direction must be forward or reverse, got '" + a.back() + "'");
  }
  if (numbers == 0 || numbers % 2 == 1)
    throw ConsoleError(what + " takes X Z pairs of ground points" +
                       (numbers % 2 == 1 ? ", got an X without its Z" : ", got none"));
  for (size_t i = 0; i < numbers; i += 2)
    d.points.push_back({Console::parseFloat(a[i], "a point's X"),
                        Console::parseFloat(a[i + 1], "a point's Z")});
  return d;
}

// Sum of the straight legs: from (0, 0) through (3, 4) to (3, 10) gives 5 + 6 = 11 metres.
float pathLength(Vec2 start, const std::vector<Vec2>& points) {
  float sum = 0;
  Vec2 from = start;
  for (Vec2 p : points) {
    Vec2 d = p - from;
    sum += std::sqrt(d.x * d.x + d.y * d.y);
    from = p;
  }
  return sum;
}

void runDrive(Console& c, const Drive& drive, float cruise, const std::string& what) {
  World& world = c.world();
  CarController* car = playersCar(world);
  if (!car) throw ConsoleError(what + ": no car with driving controls is shown");
  const GameObject& body = car->gameObject();
  const Vec2 start{body.position().x, body.position().z};
  DriverSettings settings;
  settings.cruiseSpeed = cruise;
  PathDriver driver(start, drive.points, drive.direction, CarGeometry::of(*car), settings);
  const bool many = drive.points.size() > 1;
  auto target = [&] {
    const size_t i = driver.target();
    return (many ? "point " + std::to_string(i + 1) + " " : std::string()) +
           point(drive.points[std::min(i, drive.points.size() - 1)]);
  };
  auto where = [&] {
    return detail::formatNumber(std::max(0.0f, driver.remaining())) + " m short, with the car at " +
           point({body.position().x, body.position().z});
  };
  // A 40 m path at 4 m/s may take 20 + 3 * 40 / 4 = 50 seconds. The cruise speed is never 0 here,
  // as drive-speed takes nothing below kMinCruise.
  const float limit = kSpareSeconds + 3 * pathLength(start, drive.points) / cruise;
  InputState& in = world.input();
  float waited = 0;
  while (!driver.finished()) {
    // Looked up anew each frame, since the controls may be hidden while the drive is under way.
    const DrivingControls* controls = car->controls.get();
    if (!controls || !controls->isActiveAndEnabled())
      throw ExpectationFailed(what + " to reach " + target() +
                              ", but the car takes no input: its driving controls are hidden");
    // `waited` grows by the unscaled frame length, so this limit still ends the loop when the time
    // scale is 0 and the driver's own stuck clock stands still.
    if (waited > limit)
      throw ExpectationFailed(what + " to reach " + target() + " within " +
                              detail::formatNumber(limit) + " s, but it is " + where());
    const float dt = c.frameLength() * world.time().timeScale();
    const CarState state{body.position(), body.forward(), car->forwardSpeed()};
    in.scripted = true;
    in.script = driver.step(state, dt);
    // Stuck also counts as finished, so without this test the loop would end as though the car had
    // arrived.
    if (driver.state() == PathDriver::State::Stuck)
      throw ExpectationFailed(what + " to reach " + target() + ", but the car is stuck " +
                              where());
    c.runFrames(1);
    waited += c.frameLength();
  }
  // Clears the last command, so that its pedals and steering are not held after the drive.
  in.script = {};
}

}  // namespace

void addPathDriverConsoleCommands(Console& console) {
  // Each handler holds its own copy of the pointer, so the value lives as long as they do.
  auto cruise = std::make_shared<float>(kDefaultCruise);
  console.addCommand("drive-to", 2, 3, [cruise](Console& c, const Console::Args& a) {
    runDrive(c, parseDrive(a, "drive-to"), *cruise, "drive-to " + joinScriptWords(a, 0, a.size()));
  });
  // 201 words are 100 points and a direction.
  console.addCommand("drive-path", 2, 201, [cruise](Console& c, const Console::Args& a) {
    runDrive(c, parseDrive(a, "drive-path"), *cruise, "drive-path");
  });
  console.addCommand("drive-speed", 1, 1, [cruise](Console&, const Console::Args& a) {
    const float v = Console::parseFloat(a[0], "the speed");
    if (v < kMinCruise || v > kMaxCruise)
      throw ConsoleError("the speed must be within " + detail::formatNumber(kMinCruise) + ".." +
                         detail::formatNumber(kMaxCruise) + " metres per second, got " + a[0]);
    *cruise = v;
  });
}

}  // namespace engine
