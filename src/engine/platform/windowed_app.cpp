#include "engine/platform/windowed_app.h"

#include <algorithm>

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>

#include "engine/core/game_object.h"
#include "engine/platform/sdl_device.h"
#include "engine/platform/sdl_input.h"
#include "engine/render/debug_lines.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/screenshot.h"
#include "engine/render/texture_data.h"
#include "engine/ui/ad_overlay.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_renderer.h"

namespace engine {

WindowedApp::WindowedApp(World& world, const WindowedAppOptions& options)
    : world_(world), options_(options) {
  // The textures and the glyphs take as long to make as the window takes to open, and need
  // neither it nor GL: make them meanwhile. The glyphs are baked for the size the window is
  // asked for; a high-DPI screen re-bakes them on the first frame.
  const Vec2 asked{static_cast<float>(options.window.size.width),
                   static_cast<float>(options.window.size.height)};
  auto textures = std::async(std::launch::async, buildAllProceduralTextures);
  auto glyphs = std::async(std::launch::async, buildUiFontAtlas, fitScreen(asked).scale);
  try {
    window_ = std::make_unique<SdlWindow>(options.window, world.log());
  } catch (...) {
    textures.wait();
    glyphs.wait();
    throw;
  }
  const RenderQuality quality = RenderQuality::forDriver(window_->rendererName());
  world.log().info("Window: " + window_->describe() + "; " + quality.describe());
  renderer_ = std::make_unique<Renderer>(window_->glsl(), world.log(), quality, textures.get());
  ui_ = std::make_unique<UiRenderer>(window_->glsl(), world.log(), glyphs.get());
  input_ = std::make_unique<SdlInput>();
  world.setDevice(std::make_unique<SdlDevice>(world.log()));
  // The renderer reads both while the World walks its systems, when adding one would break the
  // walk: make sure they exist first.
  MaterialLibrary::of(world);
  DebugLines::of(world);
  renderSystem_ = &world.addSystem(std::make_unique<RenderSystem>(renderer_.get()));
  // The ads lie over the UI: they see the pointers before the UI's buttons do.
  adOverlay_ = &world.addSystem(std::make_unique<AdOverlay>());
  adOverlay_->setRenderer(ui_.get());
  uiInput_ = &world.addSystem(std::make_unique<UiInput>());
  uiDrawSystem_ = &world.addSystem(std::make_unique<UiDrawSystem>(ui_.get()));
  openAccelerometer();
  if (const char* log = std::getenv("FOURCORNERS_FRAME_LOG"); log && *log) {
    frameLog_ = std::fopen(log, "w");
    if (!frameLog_) world.log().warning(std::string("Cannot write the frame log ") + log);
  }
}

WindowedApp::~WindowedApp() {
  if (frameLog_) std::fclose(frameLog_);
  renderSystem_->detach();
  uiDrawSystem_->detach();
  adOverlay_->setRenderer(nullptr);
  if (options_.settingsFile)
    saveWindowSettings(*options_.settingsFile, window_->settings(), world_.log());
  for (auto& [id, pad] : controllers_) SDL_GameControllerClose(pad);
  if (accelerometer_) SDL_SensorClose(accelerometer_);
  // GL objects go while the context still exists.
  ui_.reset();
  renderer_.reset();
  window_.reset();
}

void WindowedApp::openController(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
  if (!pad) return;
  SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
  if (controllers_.count(id)) {
    SDL_GameControllerClose(pad);
    return;
  }
  controllers_[id] = pad;
  world_.log().info(std::string("Game controller connected: ") + SDL_GameControllerName(pad));
}

void WindowedApp::openAccelerometer() {
  for (int i = 0; i < SDL_NumSensors(); ++i) {
    if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
    accelerometer_ = SDL_SensorOpen(i);
    if (accelerometer_) break;
  }
  world_.input().hasAccelerometer = accelerometer_ != nullptr;
}

void WindowedApp::pollEvents() {
  InputState& input = world_.input();
  input_->beginFrame(input);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        world_.device().quit();
        break;
      case SDL_WINDOWEVENT:
        window_->windowEvent(e.window);
        // A minimised game waits, as a phone's game does in the background.
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED)
          world_.setSuspended(World::Suspension::Background, true);
        if (e.window.event == SDL_WINDOWEVENT_RESTORED)
          world_.setSuspended(World::Suspension::Background, false);
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        world_.setSuspended(World::Suspension::Background, true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        world_.setSuspended(World::Suspension::Background, false);
        break;
      case SDL_KEYDOWN:
        if (!e.key.repeat && e.key.keysym.scancode == SDL_SCANCODE_F11) window_->toggleFullscreen();
        if (!e.key.repeat && e.key.keysym.scancode == SDL_SCANCODE_F3) setDebugView(!debugView_);
        break;
      case SDL_CONTROLLERDEVICEADDED:
        openController(e.cdevice.which);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (auto it = controllers_.find(e.cdevice.which); it != controllers_.end()) {
          SDL_GameControllerClose(it->second);
          controllers_.erase(it);
        }
        break;
      default:
        break;
    }
    input_->handle(e, input);
  }
  input_->finishFrame(input);
}

void WindowedApp::playRumble() {
  InputState& input = world_.input();
  if (input.rumbleSeconds <= 0 || input.rumbleStrength <= 0) return;
  const auto strength = static_cast<Uint16>(std::clamp(input.rumbleStrength, 0.0f, 1.0f) * 0xFFFF);
  const auto ms = static_cast<Uint32>(std::min(input.rumbleSeconds, 2.0f) * 1000);
  // Controllers without a motor answer -1; nothing to do about that.
  for (auto& [id, pad] : controllers_) SDL_GameControllerRumble(pad, strength, strength, ms);
  input.rumbleStrength = 0;
  input.rumbleSeconds = 0;
}

void WindowedApp::setDebugView(bool on) {
  debugView_ = on;
  renderer_->setDebugView(on);
}

bool WindowedApp::frame(float seconds, const std::filesystem::path* screenshot) {
  const Vec2 pixels = window_->drawableSize();
  const UiScreen screen = fitScreen(pixels);
  input_->setGeometry(window_->windowSize(), screen);
  uiInput_->setCanvasSize(screen.canvasSize);
  const Vec2 points = window_->windowSize();
#ifdef __ANDROID__
  constexpr bool kPhone = true;
#else
  constexpr bool kPhone = false;
#endif
  adOverlay_->setScreen(
      screen, adDensity(points.x > 0 ? pixels.x / points.x : 1, window_->displayDpi(), kPhone));
  renderer_->setViewport(static_cast<int>(pixels.x), static_cast<int>(pixels.y));
  pollEvents();

  ui_->beginFrame(pixels, seconds);
  world_.runFrame(seconds);
  playRumble();
  if (debugView_) ui_->drawDebug(world_, debugText());
  ui_->endFrame();
  bool ok = true;
  if (screenshot)
    ok = saveScreenshot(*screenshot, static_cast<int>(pixels.x), static_cast<int>(pixels.y),
                        world_.log());
  window_->swap();
  if (frameLog_) {
    timespec wall{}, cpu{};
    clock_gettime(CLOCK_MONOTONIC, &wall);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    std::fprintf(frameLog_, "%lld %lld\n", wall.tv_sec * 1000000000LL + wall.tv_nsec,
                 cpu.tv_sec * 1000000000LL + cpu.tv_nsec);
  }
  // The debug view's figure is real time between presents, whatever length the frame had.
  const double now = static_cast<double>(SDL_GetPerformanceCounter()) /
                     static_cast<double>(SDL_GetPerformanceFrequency());
  if (lastPresent_ > 0)
    smoothedFrame_ += (static_cast<float>(now - lastPresent_) - smoothedFrame_) * 0.05f;
  lastPresent_ = now;
  return ok;
}

bool WindowedApp::screenshot(const std::filesystem::path& file) {
  world_.setSuspended(World::Suspension::Redraw, true);
  bool ok = frame(0, &file);
  world_.setSuspended(World::Suspension::Redraw, false);
  return ok;
}

void WindowedApp::run() {
  FrameClock clock;
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  while (!world_.device().quitRequested()) {
    double now = static_cast<double>(SDL_GetPerformanceCounter()) / frequency;
    frame(clock.tick(now));
  }
}

std::string WindowedApp::debugText() const {
  const RenderStats& s = renderer_->stats();
  int objects = 0;
  world_.forEachObject([&](GameObject&) { ++objects; });
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "debug view (F3)\n%.0f fps, %.1f ms a frame\n%d draw calls, %d instances, "
                "%d shadow casters\nscene %s, %d objects",
                1.0 / smoothedFrame_, smoothedFrame_ * 1000.0, s.drawCalls, s.instances,
                s.shadowCasters, world_.sceneName().c_str(), objects);
  return buf;
}

}  // namespace engine
