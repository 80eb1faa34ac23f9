/*
 * Starts the SDL subsystems and opens the window with its GL context, then reports on both and
 * changes size, mode and icon. The constructor does the whole start: tryCreate attempts one kind
 * of context per call, then the swap interval is set on the one that worked and the starting size
 * and mode are applied. resize, windowEvent and toggleFullscreen share the windowed size and the
 * fullscreen flag, which settings() hands back.
 */
#include "engine/platform/sdl_window.h"

#include <algorithm>

#include <epoxy/gl.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/core/log.h"

namespace engine {
namespace {

// The same mask is used to start, on a failed window and in the destructor, so SDL's per-subsystem
// counts stay balanced.
constexpr Uint32 kSubsystems =
    SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR;

}  // namespace

void neverLaunchAMessageBus() {
#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
  if (const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS"); bus && *bus) return;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    std::error_code ec;
    // The error_code form returns false on a failed check instead of throwing, so a folder that
    // cannot be examined counts as having no bus.
    if (std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec)) return;
  }
  // The 1 asks for overwriting: the variable may be present but empty here, and without it that
  // empty value would stay.
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
#endif
}

SdlWindow::SdlWindow(const WindowOptions& options, Log& log) : log_(log) {
  // Our device services decide about the screen saver (never-sleep), not SDL's default.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_InitSubSystem(kSubsystems) != 0)
    throw std::runtime_error(std::string("cannot start SDL video: ") + SDL_GetError());
#ifdef __EMSCRIPTEN__
  const bool forceEs = true;  // WebGL 2 is OpenGL ES 3.0
#else
  const char* gl = std::getenv("FOURCORNERS_GL");
  const bool forceEs = gl && std::string(gl) == "es";
#endif
  // Desktop GL is tried first with ES as the fallback; when ES is forced, the first half is
  // skipped and one attempt is made.
  bool made = (!forceEs && tryCreate(options, false)) || tryCreate(options, true);
  if (!made) {
    // The message is copied first because later SDL calls may replace it. A throwing constructor
    // does not run its destructor, so the subsystems have to be released here.
    std::string why = SDL_GetError();
    SDL_QuitSubSystem(kSubsystems);
    throw std::runtime_error("cannot open a window with OpenGL 3.3 or OpenGL ES 3.0: " + why);
  }
  // The interval belongs to the current context, so this must follow tryCreate. A refusal is
  // logged when vsync was wanted, not when it was to be off.
  if (SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) != 0 && options.vsync)
    log_.info("Vsync is not available here; frames are paced by the driver");
  windowedWidth_ = options.size.width;
  windowedHeight_ = options.size.height;
  if (options.size.fullscreen) toggleFullscreen();
}

bool SdlWindow::tryCreate(const WindowOptions& o, bool es) {
  // Clears what an earlier attempt set, such as the core profile's forward-compatible flag, before
  // the ES request. SDL uses these attributes while creating the window and context, so they must
  // be set before both.
  SDL_GL_ResetAttributes();
  if (es) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The renderer draws the 3D scene into a framebuffer of its own with its own depth buffer.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             o.size.width, o.size.height,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) return false;
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    // The window was created with this attempt's attributes, so the next attempt needs a new one.
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
  glsl_ = es ? GlslTarget::Es300 : GlslTarget::Desktop330;
  return true;
}

void SdlWindow::setIcon(const WindowIcon& icon) {
  const size_t pixels = static_cast<size_t>(icon.size) * static_cast<size_t>(icon.size);
  // An empty or mismatched icon is ignored, so SDL cannot read past the bytes: size 32 needs 32 x
  // 32 x 4 = 4096 of them, in rows of 128.
  if (icon.size <= 0 || icon.rgba.size() != pixels * 4) return;
  // SDL copies the pixels into the window system's property; the surface only borrows them.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(icon.rgba.data()), icon.size,
                                         icon.size, 32, icon.size * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    log_.info(std::string("The window has no icon: ") + SDL_GetError());
    return;
  }
  SDL_SetWindowIcon(window_, surface);
  SDL_FreeSurface(surface);
}

SdlWindow::~SdlWindow() {
  // Reverse order of creation: the context goes before its window, and both before the video
  // subsystem.
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(kSubsystems);
}

Vec2 SdlWindow::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 SdlWindow::windowSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

float SdlWindow::displayDpi() const {
  float diagonal = 0;
  int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetDisplayDPI(display, &diagonal, nullptr, nullptr) != 0) return 0;
  return diagonal;
}

double SdlWindow::refreshRate() const {
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(window_, &mode) != 0 || mode.refresh_rate <= 0) return 60;
  return mode.refresh_rate;
}

bool SdlWindow::resize(int width, int height) {
  width = std::clamp(width, WindowSettings::kMinWidth, WindowSettings::kMaxSide);
  height = std::clamp(height, WindowSettings::kMinHeight, WindowSettings::kMaxSide);
  windowedWidth_ = width;
  windowedHeight_ = height;
  if (fullscreen_) return true;
  SDL_SetWindowSize(window_, width, height);
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  // SDL_SetWindowSize returns nothing, so the size is read back. It is compared with the clamped
  // values, so clamping alone is not a failure.
  if (w != width || h != height) {
    log_.warning("The window was asked for " + std::to_string(width) + "x" +
                 std::to_string(height) + " and is " + std::to_string(w) + "x" + std::to_string(h));
    return false;
  }
  return true;
}

void SdlWindow::toggleFullscreen() {
  bool want = !fullscreen_;
  if (SDL_SetWindowFullscreen(window_, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    log_.warning(std::string("Cannot switch fullscreen: ") + SDL_GetError());
    return;
  }
  fullscreen_ = want;
}

void SdlWindow::windowEvent(const SDL_WindowEvent& e) {
  // Fullscreen, maximized and minimized sizes are passed over, so settings() keeps the size of the
  // ordinary window.
  if (e.event == SDL_WINDOWEVENT_SIZE_CHANGED && !fullscreen_ &&
      !(SDL_GetWindowFlags(window_) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))) {
    windowedWidth_ = e.data1;
    windowedHeight_ = e.data2;
  }
}

WindowSettings SdlWindow::settings() const {
  return {windowedWidth_, windowedHeight_, fullscreen_};
}

void SdlWindow::swap() {
  SDL_GL_SwapWindow(window_);
}

std::string SdlWindow::describe() const {
  auto text = [](GLenum e) {
    const GLubyte* s = glGetString(e);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  return text(GL_VERSION) + " on " + rendererName();
}

std::string SdlWindow::rendererName() const {
#ifdef __EMSCRIPTEN__
  // WebGL names itself "WebKit WebGL"; the real device, where the browser tells it, is
  // behind an extension ("ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device ...))").
  char name[256] = "";
  EM_ASM(
      {
        const ext = GLctx.getExtension("WEBGL_debug_renderer_info");
        const text = ext ? GLctx.getParameter(ext.UNMASKED_RENDERER_WEBGL) : "";
        stringToUTF8(String(text || ""), $0, $1);
      },
      name, sizeof name);
  // The name stays empty when the extension is absent or gives no text; GL_RENDERER is then the
  // answer.
  if (name[0]) return name;
#endif
  const GLubyte* s = glGetString(GL_RENDERER);
  return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("an unknown renderer");
}

}  // namespace engine
