#include "engine/platform/gl_driver_warm_up.h"

#include <cstdlib>
#include <cstring>

#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#define FC_GL_WARM_UP 1
#endif

namespace engine {
namespace {

#ifdef FC_GL_WARM_UP

bool set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// Whether SDL will put the window on an X11 display with a GLX context: what the warm-up
// prepares. A Wayland session, another driver asked for, or EGL forced on X11 take other paths.
bool windowGoesToX11() {
  if (!set("DISPLAY") || set("SDL_VIDEO_X11_FORCE_EGL") || set("SDL_VIDEO_EGL_DRIVER"))
    return false;
  if (const char* driver = std::getenv("SDL_VIDEODRIVER"); driver && *driver)
    return std::strcmp(driver, "x11") == 0;
  return !set("WAYLAND_DISPLAY");
}

#endif

}  // namespace

GlDriverWarmUp::GlDriverWarmUp() {
#ifdef FC_GL_WARM_UP
  if (windowGoesToX11()) thread_ = std::thread([this] { run(); });
#endif
}

GlDriverWarmUp::~GlDriverWarmUp() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finishing_ = true;
  }
  finish_.notify_one();
  thread_.join();
}

void GlDriverWarmUp::run() {
#ifdef FC_GL_WARM_UP
  // The libraries SDL loads for the window: the same names, so these are the same copies.
  // Both stay loaded (SDL's window holds them too), so their handles are never closed here.
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  void* gl = x11 ? dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL) : nullptr;
  if (!gl) return;
  using OpenDisplay = void* (*)(const char*);
  using CloseDisplay = int (*)(void*);
  using DefaultScreen = int (*)(void*);
  using QueryExtensions = const char* (*)(void*, int);
  auto openDisplay = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
  auto closeDisplay = reinterpret_cast<CloseDisplay>(dlsym(x11, "XCloseDisplay"));
  auto defaultScreen = reinterpret_cast<DefaultScreen>(dlsym(x11, "XDefaultScreen"));
  auto queryExtensions = reinterpret_cast<QueryExtensions>(dlsym(gl, "glXQueryExtensionsString"));
  if (!openDisplay || !closeDisplay || !defaultScreen || !queryExtensions) return;
  void* display = openDisplay(nullptr);
  if (!display) return;
  // The first GLX call on a display loads the screen's driver and starts it.
  queryExtensions(display, defaultScreen(display));
  // Closing the display would let the driver go again: keep it until the window's context
  // holds the driver too.
  std::unique_lock<std::mutex> lock(mutex_);
  finish_.wait(lock, [this] { return finishing_; });
  lock.unlock();
  closeDisplay(display);
#endif
}

}  // namespace engine
