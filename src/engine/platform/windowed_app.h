// A windowed run of a World: the SDL window and GL context, the renderer, the UI's drawing
// and taps, keyboard / mouse / touch / controller / accelerometer input, and the SDL device
// services. A headless run uses none of this (see headless.h).
//
// Each frame(): SDL's events become World::input() (frame step 1; the ads take the pointers
// that land on them first, ad_overlay.h), the World runs its frame (its systems draw the 3D
// scene, the UI and the ads over it at step 7), a screenshot is taken when asked (before the
// buffers swap) and the frame is presented.
// F11 toggles fullscreen, F3 the debug view (debug lines, UI outlines, frame figures);
// closing the window asks the device to quit. A minimised window, or a phone app sent to the
// background, suspends the World (World::Suspension::Background) until it is back.
//
// Lifetime: create it after the World and destroy it before: it installs systems and the
// device into the World on creation and detaches its systems on destruction.
//
// For the benchmark (bench/): with $FOURCORNERS_FRAME_LOG set to a file name, each presented
// frame appends a line "MONOTONIC_NS PROCESS_CPU_NS" (CLOCK_MONOTONIC, and the CPU time of all
// the process's threads, GL driver threads included) right after the buffers swap.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "engine/core/world.h"
#include "engine/platform/sdl_window.h"
#include "engine/render/render_quality.h"

namespace engine {

class AdOverlay;
class Renderer;
class RenderSystem;
class SdlInput;
class UiDrawSystem;
class UiInput;
class UiRenderer;

struct WindowedAppOptions {
  WindowOptions window;
  // Where the window's size is remembered (window_settings.h); none: it is not saved.
  std::optional<std::filesystem::path> settingsFile;
  // Whether the "auto" quality adapts to the frame times; off for screenshot runs, whose
  // frames are not shown and whose pictures should not depend on how loaded the machine is.
  bool adaptQuality = true;
  // Draws the window's icon: run while the window opens and set once it is open. None: no icon.
  std::function<WindowIcon()> drawIcon;
};

class WindowedApp {
 public:
  // Throws std::runtime_error when no window can be opened.
  WindowedApp(World& world, const WindowedAppOptions& options);
  ~WindowedApp();
  WindowedApp(const WindowedApp&) = delete;
  WindowedApp& operator=(const WindowedApp&) = delete;

  // One frame of `seconds` (unscaled) of game time. With `screenshot`, the frame's image is
  // written there before it is presented; returns false when that failed (logged).
  bool frame(float seconds, const std::filesystem::path* screenshot = nullptr);
  // Draws the present state again, as a suspended frame (no game time passes, no component
  // runs), and writes it to `file`. For the console's `screenshot` command.
  bool screenshot(const std::filesystem::path& file);
  // Runs frames of measured length (vsync paces them) until the device is asked to quit.
  void run();

  SdlWindow& window() { return *window_; }
  Renderer& renderer() { return *renderer_; }
  bool debugView() const { return debugView_; }
  // Plays the rumble the frame asked for (InputState::rumbleStrength) on every controller.
  void playRumble();
  void setDebugView(bool on);

  // What the renderer spends per pixel: a fixed tier, or QualityChoice::Auto for the frame-time
  // governor (QualityGovernor), which holds the display's rate. The "quality" setting ("auto",
  // "light", "medium", "full") calls this from its listener; $FOURCORNERS_RENDER_QUALITY, when
  // set to one of those names, overrides the setting for the run.
  void setQualityChoice(QualityChoice choice);
  QualityChoice qualityChoice() const { return qualityChoice_; }
  // The governor while the choice is Auto, else nullptr.
  const QualityGovernor* governor() const { return governor_ ? &*governor_ : nullptr; }

 private:
  void pollEvents(float seconds);
  void openController(int deviceIndex);
  void openAccelerometer();
  std::string debugText() const;
  std::string frameRateText() const;  // "60 fps  16.7 ms", from the smoothed frame time
  void reportStartup();

  World& world_;
  WindowedAppOptions options_;
  std::unique_ptr<SdlWindow> window_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<UiRenderer> ui_;
  std::unique_ptr<SdlInput> input_;
  RenderSystem* renderSystem_ = nullptr;  // owned by the World
  UiDrawSystem* uiDrawSystem_ = nullptr;
  UiInput* uiInput_ = nullptr;
  AdOverlay* adOverlay_ = nullptr;
  std::map<SDL_JoystickID, SDL_GameController*> controllers_;
  SDL_Sensor* accelerometer_ = nullptr;
  bool debugView_ = false;
  float smoothedFrame_ = 1.0f / 60.0f;  // seconds between presents, smoothed
  double lastPresent_ = 0;
  std::FILE* frameLog_ = nullptr;
  bool softwareRasteriser_ = false;
  QualityChoice qualityChoice_ = QualityChoice::Auto;
  bool qualityOverridden_ = false;  // by the environment: the setting is not followed
  std::optional<QualityGovernor> governor_;
  int settingsListener_ = 0;
  // Monotonic seconds at each step of the start-up, for its log line after the first frame.
  struct Startup {
    double sinceExec = 0;  // from exec to the constructor
    double began = 0, window = 0, textures = 0, renderer = 0, glyphs = 0, ui = 0, firstFrame = 0;
    bool reported = false;
  } startup_;
};

}  // namespace engine
