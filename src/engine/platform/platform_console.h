// The platform's console commands: `network on|off` overrides the device's network
// reachability, headless or windowed; `lose-focus` is the window losing the focus.
// `key NAME down|up` holds a key down or lets it go, through the player's key bindings.
// `type TEXT` types TEXT into the next frame (and runs it); `set-clipboard TEXT` puts TEXT on
// the clipboard, and the query `clipboard` reads it.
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
