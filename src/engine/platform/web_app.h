// The browser build's frame loop around a WindowedApp: the page calls frame() once per
// animation frame (emscripten_set_main_loop), so the browser stays responsive and paces the
// game with the display; there is no loop of our own.
//
// Each frame: the windowed frame (input, the World's frame, drawing), then the storage write
// through (web_storage.h). When the device is asked to quit (the exit panel's "Yes"), a page
// cannot close its own tab: the loop stops, stored progress is written, and the page shows its
// end screen with a button that starts the game again (web_page.html).
//
// A console script runs in the page frame by frame instead (runScript): each of its frames
// is a windowed frame followed by a wait for the browser's next animation frame, and when the
// script ends the page shows its output and exit status (see README.md, "In the browser").
//
// Lifetime: everything it is given must live until the page closes (allocate it, never on
// main()'s stack: main() returns while the loop goes on).
#pragma once

#include <functional>

namespace engine {

class WebStorage;
class WindowedApp;
class World;

class WebApp {
 public:
  WebApp(World& world, WindowedApp& app, WebStorage& storage);

  // Starts the frame loop and returns at once.
  void start();
  // One windowed frame of `seconds` and the storage write through; false once quit was asked.
  bool frame(float seconds);
  // The frame function a script's console runs: a frame, then a wait for the browser.
  std::function<void(float)> scriptFrame();
  // After a script: waits for the storage writes to finish, then hands the exit status to the
  // page (and shows the end screen when the script quit).
  void finishScript(int status);

 private:
  void stopForQuit();

  World& world_;
  WindowedApp& app_;
  WebStorage& storage_;
  bool started_ = false;
};

}  // namespace engine
