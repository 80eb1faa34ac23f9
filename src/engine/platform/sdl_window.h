// The game's window and its GL context, on SDL2: resizable, high-DPI aware (the framebuffer
// may have more pixels than the window has points), with vsync on unless asked otherwise.
// (Multisampling is the renderer's, in a framebuffer of its own, so it can be left out on a
// driver that cannot afford it.) The context is OpenGL 3.3 core; when the system cannot make one
// (or FOURCORNERS_GL=es asks for it) it is OpenGL ES 3.0, and shaders follow (glsl()).
//
// It opens SDL's video, events, game controller and sensor subsystems and closes them again;
// audio is the audio module's own. One window per process; main thread only.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/platform/window_settings.h"
#include "engine/render/gl_shaders.h"

namespace engine {

class Log;

// A square picture for the window's title bar and task switcher: iconSize x iconSize pixels,
// rows from the top, red, green, blue, alpha (straight) bytes.
struct WindowIcon {
  int size = 0;
  std::vector<uint8_t> rgba;
};

struct WindowOptions {
  std::string title = "Four Corners";
  WindowSettings size;
  bool vsync = true;
};

// SDL's video start looks for the session's message bus (for input methods). Where there is
// none, libdbus forks a launcher to start one, from inside the game while other threads run:
// the child inherits any lock another thread held at that moment (under the address sanitizer
// its allocator's lock has hung the start for good), and a bus started that way outlives the
// game with nothing on it. Where no bus can be found this sets its address to one that fails
// at once; a session's own bus is used as before. It changes the environment: call it before
// any thread starts (WindowedApp calls it first).
void neverLaunchAMessageBus();

class SdlWindow {
 public:
  // Throws std::runtime_error with SDL's message when no window or context can be made.
  SdlWindow(const WindowOptions& options, Log& log);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  GlslTarget glsl() const { return glsl_; }
  Vec2 drawableSize() const;  // framebuffer pixels
  Vec2 windowSize() const;    // points (mouse coordinates)
  // The display's dots per inch along its diagonal, as the system reports it; 0 when unknown.
  float displayDpi() const;
  // The display's refresh rate in hertz; 60 when SDL does not know it.
  double refreshRate() const;
  void toggleFullscreen();
  // Sets the windowed size in points, brought into WindowSettings' range; false (logged) when
  // the system refuses. A fullscreen window keeps the size for when it leaves fullscreen.
  bool resize(int width, int height);
  bool fullscreen() const { return fullscreen_; }
  // The size to remember: the last windowed size and whether it is fullscreen now.
  WindowSettings settings() const;
  // Call on every SDL_WINDOWEVENT, so the windowed size is remembered.
  void windowEvent(const SDL_WindowEvent& event);
  void swap();
  // A description of the context for the log ("OpenGL 4.5 (Core Profile) Mesa ...").
  std::string describe() const;
  // GL_RENDERER ("llvmpipe (LLVM 15.0.6, 256 bits)", a GPU's name).
  std::string rendererName() const;
  // Sets the title bar's picture (at any time; an empty icon changes nothing).
  void setIcon(const WindowIcon& icon);

 private:
  bool tryCreate(const WindowOptions& options, bool es);
  Log& log_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  GlslTarget glsl_ = GlslTarget::Desktop330;
  bool fullscreen_ = false;
  int windowedWidth_ = 1280, windowedHeight_ = 720;
};

}  // namespace engine
