#include "engine/platform/platform_console.h"

#include "engine/automation/console.h"
#include "engine/platform/headless.h"
#include "engine/platform/sdl_device.h"

namespace engine {

HeadlessDevice* scriptableDevice(DeviceServices& device) {
  if (auto* h = dynamic_cast<HeadlessDevice*>(&device)) return h;
  if (auto* sdl = dynamic_cast<SdlDevice*>(&device)) return &sdl->headless();
  return nullptr;
}

void addPlatformConsoleCommands(Console& console) {
  console.addCommand("network", 1, 1, [](Console& c, const Console::Args& a) {
    HeadlessDevice* d = scriptableDevice(c.world().device());
    if (!d) throw ConsoleError("this platform's network cannot be switched from a script");
    d->overrideNetwork(Console::parseOnOff(a[0]) ? NetworkReachability::ViaLocalNetwork
                                                 : NetworkReachability::NotReachable);
  });
}

}  // namespace engine
