#include "engine/platform/window_commands.h"

#include "engine/automation/console.h"
#include "engine/platform/windowed_app.h"

namespace engine {

void addWindowCommands(Console& console, WindowedApp* app) {
  console.addCommand("screenshot", 1, 1, [app](Console& c, const Console::Args& a) {
    if (!app) throw ConsoleError("screenshot needs a window: run the script without --headless");
    if (!c.started())
      throw ConsoleError("screenshot needs a frame first: put 'frames 1' before it");
    if (!app->screenshot(a[0])) throw ConsoleError("screenshot " + a[0] + " could not be written");
    c.world().log().info("Screenshot saved as " + a[0]);
  });
  console.addCommand("debug-view", 1, 1, [app](Console&, const Console::Args& a) {
    bool on = Console::parseOnOff(a[0]);
    if (!app) throw ConsoleError("debug-view needs a window: run the script without --headless");
    app->setDebugView(on);
  });
}

}  // namespace engine
