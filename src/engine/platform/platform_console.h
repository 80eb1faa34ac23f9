// The platform's console commands: `network on|off` overrides the device's network
// reachability, headless or windowed.
#pragma once

namespace engine {

class Console;
class DeviceServices;
class HeadlessDevice;

void addPlatformConsoleCommands(Console& console);

// The part of `device` a script can steer (network override, opened addresses): the device
// itself when headless, the headless device inside a windowed one; nullptr for any other.
HeadlessDevice* scriptableDevice(DeviceServices& device);

}  // namespace engine
