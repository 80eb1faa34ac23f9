#include "engine/platform/web_app.h"

#include <emscripten.h>

#include "engine/core/game_time.h"
#include "engine/core/world.h"
#include "engine/platform/web_storage.h"
#include "engine/platform/windowed_app.h"

namespace engine {
namespace {

// Suspends the caller (through Asyncify) until the browser's next animation frame.
EM_ASYNC_JS(void, waitForAnimationFrame, (), {
  await new Promise(resolve => requestAnimationFrame(() => resolve()));
});

// Suspends the caller until the page has no storage write running or waiting.
EM_ASYNC_JS(void, waitForStorage, (), {
  if (Module.fcStorage) await Module.fcStorage.idle();
});

void loopFrame(void* self) {
  auto& app = *static_cast<WebApp*>(self);
  // The browser's clock, in seconds; FrameClock caps a long gap (a tab in the background).
  static FrameClock clock;
  app.frame(clock.tick(emscripten_get_now() / 1000.0));
}

// Tells the page a frame was drawn, and how long it took: Module.fcFrames counts them,
// Module.fcFirstFrameMs is performance.now() at the end of the first, Module.fcFrameMs keeps the
// last few thousand frames' own time in milliseconds and Module.fcFrameEnds their ends (for the
// benchmark: the GPU process draws after this, so the spacing of the ends tells the rest).
void reportFrame(double startMs) {
  EM_ASM(
      {
        const now = performance.now();
        Module.fcFrames = (Module.fcFrames || 0) + 1;
        if (Module.fcFrames === 1) Module.fcFirstFrameMs = now;
        const times = Module.fcFrameMs || (Module.fcFrameMs = []);
        const ends = Module.fcFrameEnds || (Module.fcFrameEnds = []);
        if (times.length >= 4096) {
          times.shift();
          ends.shift();
        }
        times.push(now - $0);
        ends.push(now);
      },
      startMs);
}

}  // namespace

WebApp::WebApp(World& world, WindowedApp& app, WebStorage& storage)
    : world_(world), app_(app), storage_(storage) {}

void WebApp::start() {
  // 0 frames a second: the browser's animation frames pace the loop.
  emscripten_set_main_loop_arg(loopFrame, this, 0, 0);
  started_ = true;
}

bool WebApp::frame(float seconds) {
  const double start = emscripten_get_now();
  app_.frame(seconds);
  storage_.flushChanges();
  reportFrame(start);
  if (world_.device().quitRequested()) {
    stopForQuit();
    return false;
  }
  return true;
}

void WebApp::stopForQuit() {
  if (started_) emscripten_cancel_main_loop();
  started_ = false;
  // The page shows its end screen once the last write is stored.
  EM_ASM({
    const show = () => Module.fcShowEnd && Module.fcShowEnd();
    if (Module.fcStorage) Module.fcStorage.idle().then(show); else show();
  });
}

std::function<void(float)> WebApp::scriptFrame() {
  return [this](float seconds) {
    const double start = emscripten_get_now();
    app_.frame(seconds);
    storage_.flushChanges();
    reportFrame(start);
    waitForAnimationFrame();
  };
}

void WebApp::finishScript(int status) {
  storage_.flushChanges();
  waitForStorage();
  EM_ASM({ Module.fcScriptFinished($0); }, status);
  // A script that said "Yes" on the exit panel ends on the end screen, as a player would.
  if (world_.device().quitRequested()) stopForQuit();
}

}  // namespace engine
