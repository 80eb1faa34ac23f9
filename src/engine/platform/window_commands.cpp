/*
 * Registers the console commands that act on the game's window. Each handler keeps a copy of the
 * app pointer, which is null when there is no window, and turns that and other failures into a
 * ConsoleError. A non-null app must therefore live as long as the commands can run.
 */
#include "engine/platform/window_commands.h"

#include "engine/automation/console.h"
#include "engine/platform/window_settings.h"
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
  console.addCommand("window-size", 2, 2, [app](Console& c, const Console::Args& a) {
    if (!app) throw ConsoleError("window-size needs a window: run the script without --headless");
    const long w = Console::parseInt(a[0], "the window's width");
    const long h = Console::parseInt(a[1], "the window's height");
    // resize() would quietly clamp such a size, so it is refused here and a script gets the size
    // it asked for or an error. The check also comes before the casts to int below, which could
    // otherwise lose part of a long.
    if (w < WindowSettings::kMinWidth || h < WindowSettings::kMinHeight ||
        w > WindowSettings::kMaxSide || h > WindowSettings::kMaxSide)
      throw ConsoleError("window-size must be " + std::to_string(WindowSettings::kMinWidth) +
                         "x" + std::to_string(WindowSettings::kMinHeight) + " to " +
                         std::to_string(WindowSettings::kMaxSide) + " on a side");
    if (!app->window().resize(static_cast<int>(w), static_cast<int>(h))) throw ConsoleError("the window could not be resized");
    c.world().log().info("Window resized to " + a[0] + "x" + a[1]);
  });
  console.addCommand("debug-view", 1, 1, [app](Console&, const Console::Args& a) {
    bool on = Console::parseOnOff(a[0]);
    if (!app) throw ConsoleError("debug-view needs a window: run the script without --headless");
    app->setDebugView(on);
  });
}

}  // namespace engine
