// Console commands of a windowed run:
//   screenshot FILE     saves what the window shows now as a PNG, without running a frame
//                       (WindowedApp::screenshot);
//   debug-view on|off   the debug view F3 toggles (debug lines, UI outlines, frame figures).
// In a headless run there is no window, and both fail with a message saying so.
#pragma once

namespace engine {

class Console;
class WindowedApp;

// `app` may be null (headless); it must outlive the console's run.
void addWindowCommands(Console& console, WindowedApp* app);

}  // namespace engine
