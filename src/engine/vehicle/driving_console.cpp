/*
 * Registers the script console's driving commands and queries, plus the ones the parking aids and
 * path driver add through their own functions. Each handler looks up what it needs in the world at
 * the moment it runs, so nothing here keeps a pointer to a car or camera between calls. Commands
 * change input or camera state and throw ConsoleError on bad words, while queries answer with
 * text.
 */
#include "engine/vehicle/driving_console.h"

#include "engine/automation/console.h"
#include "engine/physics/collider.h"
#include "engine/vehicle/car_controller.h"
#include "engine/vehicle/parking_aids_console.h"
#include "engine/vehicle/path_driver_console.h"
#include "engine/vehicle/follow_camera.h"
#include "engine/vehicle/vehicle_switches.h"

namespace engine {
namespace {

// Both bounds are allowed, so a throttle of exactly -1 or 1 passes. The error quotes the word as
// typed.
float inRange(const std::string& word, const char* what, float lo, float hi) {
  float v = Console::parseFloat(word, what);
  if (v < lo || v > hi)
    throw ConsoleError(std::string(what) + " must be within " + detail::formatNumber(lo) + ".." +
                       detail::formatNumber(hi) + ", got " + word);
  return v;
}

// The first shown follow camera, in scene order.
FollowCamera* shownFollowCamera(World& world) {
  // The visit runs on over the remaining objects after a match, so the early return in the
  // callback is what keeps the first one.
  FollowCamera* found = nullptr;
  world.forEachObject([&](GameObject& o) {
    if (found) return;
    if (auto* cam = o.findComponent<FollowCamera>(); cam && cam->isActiveAndEnabled()) found = cam;
  });
  return found;
}

}  // namespace

void addDrivingConsoleCommands(Console& console) {
  console.bodyOf = [](GameObject& o) { return bodyObjectOf(o); };

  console.addCommand("drive", 3, 4, [](Console& c, const Console::Args& a) {
    DriveCommand d;
    d.throttle = inRange(a[0], "the throttle", -1, 1);
    d.steer = inRange(a[1], "the steering", -1, 1);
    d.brake = inRange(a[2], "the brake", 0, 1);
    // The size test guards a[3]. Leaving the word out releases the handbrake, because every drive
    // replaces the whole command.
    d.handbrake = a.size() == 4 && Console::parseOnOff(a[3]);
    InputState& in = c.world().input();
    in.scripted = true;
    in.script = d;
  });

  addParkingAidsConsoleCommands(console);
  addPathDriverConsoleCommands(console);

  // As the camera key and the camera button do: the next view, or a named one.
  console.addCommand("camera", 1, 1, [](Console& c, const Console::Args& a) {
    FollowCamera* cam = shownFollowCamera(c.world());
    if (!cam) throw ConsoleError("camera: no follow camera is shown");
    CameraView view;
    // "next" is tested before the view names.
    if (a[0] == "next")
      cam->nextView();
    else if (parseCameraView(a[0], view))
      cam->setView(view);
    else
      throw ConsoleError("camera takes next, follow, high or bumper, got '" + a[0] + "'");
  });

  console.addQuery("camera-mode", 0, [](Console& c, const Console::Args&) -> std::string {
    FollowCamera* cam = shownFollowCamera(c.world());
    return cam ? cameraViewName(cam->view()) : "none";
  });

  console.addQuery("speed", 0, [](Console& c, const Console::Args&) -> std::string {
    const CarController* car = nullptr;
    c.world().forEachObject([&](GameObject& o) {
      if (car) return;
      if (const auto* cc = o.findComponent<CarController>(); cc && cc->isActiveAndEnabled())
        car = cc;
    });
    return car ? detail::formatNumber(car->speed()) : "none";
  });
  console.addQuery("steering", 0, [](Console& c, const Console::Args&) {
    return std::string(VehicleSwitches::of(c.world()).modeName());
  });
  // Unlike camera-mode, this accepts a disabled camera. `found` is separate from `path` so that a
  // first camera without a target answers "none" instead of passing the question to a later
  // camera.
  console.addQuery("camera-target", 0, [](Console& c, const Console::Args&) -> std::string {
    std::string path = "none";
    bool found = false;
    c.world().forEachObject([&](GameObject& o) {
      if (found) return;
      if (auto* cam = o.findComponent<FollowCamera>()) {
        found = true;
        if (GameObject* t = cam->target.get()) path = t->path();
      }
    });
    return path;
  });
}

}  // namespace engine
