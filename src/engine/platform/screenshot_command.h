// The console's `screenshot FILE` command: saves what the window shows now as a PNG, without
// running a frame (see WindowedApp::screenshot). In a headless run there is no window, and the
// command fails with a message saying so.
#pragma once

namespace engine {

class Console;
class WindowedApp;

// `app` may be null (headless); it must outlive the console's run.
void addScreenshotCommand(Console& console, WindowedApp* app);

}  // namespace engine
