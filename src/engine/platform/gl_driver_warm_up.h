#pragma once
// Loading the GL driver while the rest of the start-up runs.
//
// Opening the window's OpenGL context spends most of its time in the driver's own start: on
// Mesa, mapping and relocating the driver and the LLVM it links (tens of megabytes of code) and
// setting up its screen. None of that needs the window, only the display. A GlDriverWarmUp
// starts the driver on a thread of its own, for a display connection of its own, while SDL's
// video starts on the main thread; the window's context then finds the driver already in
// memory and its code already relocated.
//
// It only acts where the window will be on an X11 display (a desktop session's DISPLAY, and no
// other video driver asked for); elsewhere, and when anything on the way fails, it does
// nothing and the window's own start does all the work as before.
#include <condition_variable>
#include <mutex>
#include <thread>

namespace engine {

class GlDriverWarmUp {
 public:
  // Starts the warm-up thread (or nothing, see above), before the window is asked for.
  GlDriverWarmUp();
  // Lets go of the warm-up's display and waits for its thread. Destroy it once the window's
  // context exists, so the driver stays loaded in between.
  ~GlDriverWarmUp();
  GlDriverWarmUp(const GlDriverWarmUp&) = delete;
  GlDriverWarmUp& operator=(const GlDriverWarmUp&) = delete;

  // Whether a warm-up thread was started.
  bool started() const { return thread_.joinable(); }

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable finish_;
  bool finishing_ = false;
  std::thread thread_;
};

}  // namespace engine
