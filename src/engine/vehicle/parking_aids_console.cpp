/*
 * Answers two console queries with the state of the driving aids as text. Each query searches the
 * world afresh for a working component, keeps nothing between calls, and says "none" when the aid
 * is off.
 */
#include "engine/vehicle/parking_aids_console.h"

#include <cmath>
#include <string>

#include "engine/automation/console.h"
#include "engine/vehicle/guide_lines.h"
#include "engine/vehicle/parking_sensors.h"

namespace engine {
namespace {

// The first shown, enabled component of class T, in scene order.
template <typename T>
T* firstActive(World& world) {
  T* found = nullptr;
  world.forEachObject([&](GameObject& o) {
    // The walk still visits the remaining objects, so this return is what keeps the first match
    // from being replaced.
    if (found) return;
    if (auto* c = o.findComponent<T>(); c && c->isActiveAndEnabled()) found = c;
  });
  return found;
}

std::string sensorNames() {
  std::string s;
  for (const char* n : kSensorNames) s += (s.empty() ? "" : ", ") + std::string(n);
  return s;
}

}  // namespace

void addParkingAidsConsoleCommands(Console& console) {
  console.addQuery("sensor", 1, [](Console& c, const Console::Args& a) -> std::string {
    const int index = sensorIndex(a[0]);
    // A misspelt name is an error that lists the valid ones, so a script can't mistake it for
    // "none", a sensor without a reading.
    if (index < 0)
      throw ConsoleError("no parking sensor named '" + a[0] + "'; the sensors are " +
                         sensorNames());
    const ParkingSensors* sensors = firstActive<ParkingSensors>(c.world());
    if (!sensors || !sensors->active()) return "none";
    const auto& reading = sensors->readings()[static_cast<size_t>(index)];
    return reading ? detail::formatNumber(*reading) : "none";
  });

  console.addQuery("guide-path", 0, [](Console& c, const Console::Args&) -> std::string {
    const GuideLines* lines = firstActive<GuideLines>(c.world());
    if (!lines || !lines->shown()) return "none";
    const auto& samples = lines->path().samples;
    // Samples per metre, rounded so that a quotient just under a whole number isn't cut down: a
    // step of 0.1 m gives 10. The step must not exceed 2 m, or the stride becomes 0 and the loop
    // never ends.
    const auto perMetre = static_cast<size_t>(std::lround(1 / kGuideStep));
    std::string out;
    for (bool left : {true, false})
      for (size_t i = 0; i < samples.size(); i += perMetre) {
        const Vec3 p = lines->toWorld(left ? samples[i].left : samples[i].right);
        for (float v : {p.x, p.y, p.z}) out += (out.empty() ? "" : " ") + detail::formatNumber(v);
      }
    return out;
  });
}

}  // namespace engine
