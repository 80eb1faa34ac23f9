#include "engine/platform/windowed_app.h"

#include <algorithm>

#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>

#include "engine/core/game_object.h"
#include "engine/platform/gl_driver_warm_up.h"
#include "engine/platform/sdl_device.h"
#include "engine/platform/sdl_input.h"
#include "engine/render/debug_lines.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/screenshot.h"
#include "engine/render/texture_data.h"
#include "engine/settings/settings.h"
#include "engine/ui/ad_overlay.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_renderer.h"

namespace engine {

// The player's switch for the frame rate at the bottom of the window.
constexpr const char* kShowFrameRate = "view.show-fps";
namespace {

double secondsNow() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Seconds since this process started, from the kernel's record of its start (clock ticks
// since boot) against the boot-time clock; 0 when /proc cannot say.
double secondsSinceExec() {
  std::FILE* f = std::fopen("/proc/self/stat", "r");
  if (!f) return 0;
  char buf[1024];
  const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = 0;
  const char* p = std::strrchr(buf, ')');  // the command name may hold spaces
  if (!p) return 0;
  unsigned long long start = 0;
  // Fields after the name: state is field 3; starttime is field 22.
  int field = 2;
  for (const char* q = p + 1; *q; ++q)
    if (*q == ' ' && ++field == 22) {
      start = std::strtoull(q + 1, nullptr, 10);
      break;
    }
  timespec boot{};
  clock_gettime(CLOCK_BOOTTIME, &boot);
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  if (start == 0 || ticks <= 0) return 0;
  return static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) * 1e-9 -
         static_cast<double>(start) / ticks;
}

// What this platform can draw of a quality. A WebGL page's own framebuffer has no alpha
// channel, so a multisampled RGBA8 scene cannot be blitted onto it (the formats must match):
// the browser build draws without multisampling.
RenderQuality forPlatform(RenderQuality quality) {
#ifdef __EMSCRIPTEN__
  quality.multisamples = 0;
#endif
  return quality;
}

}  // namespace

WindowedApp::WindowedApp(World& world, const WindowedAppOptions& options)
    : world_(world), options_(options) {
  startup_.began = secondsNow();
  startup_.sinceExec = secondsSinceExec();
  neverLaunchAMessageBus();  // it changes the environment: before the threads below
  // The GL driver starts loading beside all that follows, until the window's context holds it.
  GlDriverWarmUp driverWarmUp;
  // The textures and the glyphs take as long to make as the window takes to open, and need
  // neither it nor GL: make them meanwhile. The glyphs are baked for the size the window is
  // asked for; a high-DPI screen re-bakes them on the first frame.
  const Vec2 asked{static_cast<float>(options.window.size.width),
                   static_cast<float>(options.window.size.height)};
#ifdef __EMSCRIPTEN__
  // A browser page has one thread (threads would need cross-origin isolation, which a phone
  // opening the game over the local network does not get).
  constexpr auto kPolicy = std::launch::deferred;
#else
  constexpr auto kPolicy = std::launch::async;
#endif
  auto textures = std::async(kPolicy, buildAllProceduralTextures);
  auto glyphs = std::async(kPolicy, buildUiFontAtlas, fitScreen(asked).scale);
  std::future<WindowIcon> icon;
  if (options.drawIcon) icon = std::async(kPolicy, options.drawIcon);
  try {
    window_ = std::make_unique<SdlWindow>(options.window, world.log());
    startup_.window = secondsNow();
  } catch (...) {
    textures.wait();
    glyphs.wait();
    if (icon.valid()) icon.wait();
    throw;
  }
  if (icon.valid()) window_->setIcon(icon.get());
  // The quality: the environment's override, else the player's setting (auto by default).
  softwareRasteriser_ = isSoftwareRasteriser(window_->rendererName());
  Settings& settings = Settings::of(world);
  settings.defineChoice("quality", "auto", qualityChoiceNames());
  qualityChoice_ = *parseQualityChoice(settings.get("quality"));
  if (const char* env = std::getenv("FOURCORNERS_RENDER_QUALITY"); env && *env) {
    if (auto c = parseQualityChoice(env)) {
      qualityChoice_ = *c;
      qualityOverridden_ = true;
    } else {
      world.log().warning(std::string("FOURCORNERS_RENDER_QUALITY: expected auto, light, medium "
                                      "or full, got '") +
                          env + "'; the quality setting is used");
    }
  }
  if (qualityChoice_ == QualityChoice::Auto)
    governor_.emplace(window_->refreshRate(), softwareRasteriser_);
  const RenderQuality quality =
      forPlatform(governor_ ? governor_->quality()
                            : qualityOfTier(qualityChoice_).forDriver(softwareRasteriser_));
  world.log().info("Window: " + window_->describe() + "; " + quality.describe() + " (quality " +
                   qualityChoiceName(qualityChoice_) + ")");
  std::vector<TextureImage> textureImages = textures.get();
  startup_.textures = secondsNow();
  renderer_ =
      std::make_unique<Renderer>(window_->glsl(), world.log(), quality, std::move(textureImages));
  startup_.renderer = secondsNow();
  settingsListener_ = settings.addListener([this](const std::string& name) {
    if (name != "quality" || qualityOverridden_) return;
    if (auto c = parseQualityChoice(Settings::of(world_).get("quality"))) setQualityChoice(*c);
  });
  UiFontAtlas atlas = glyphs.get();
  startup_.glyphs = secondsNow();
  ui_ = std::make_unique<UiRenderer>(window_->glsl(), world.log(), std::move(atlas));
  startup_.ui = secondsNow();
  input_ = std::make_unique<SdlInput>();
  SteeringFeel::define(Settings::of(world));
  Settings::of(world).defineBool(kShowFrameRate, false);
  world.setDevice(std::make_unique<SdlDevice>(world.log()));
  // The renderer reads both while the World walks its systems, when adding one would break the
  // walk: make sure they exist first.
  MaterialLibrary::of(world);
  DebugLines::of(world);
  // The ads lie over the UI: they see the pointers before the UI's buttons do.
  adOverlay_ = &world.addSystem(std::make_unique<AdOverlay>());
  adOverlay_->setRenderer(ui_.get());
  uiInput_ = &world.addSystem(std::make_unique<UiInput>());
  uiDrawSystem_ = &world.addSystem(std::make_unique<UiDrawSystem>(ui_.get()));
  // After the UI is painted, so the first frame can leave out a scene its loading screen hides:
  // the picture comes as soon as the window can show it, and the driver builds the scene's
  // shaders in the next frame, still under that screen. Later frames always draw the scene.
  renderSystem_ = &world.addSystem(std::make_unique<RenderSystem>(
      renderer_.get(), [this] { return !startup_.reported && ui_->hidesScreen(); }));
  openAccelerometer();
  if (const char* log = std::getenv("FOURCORNERS_FRAME_LOG"); log && *log) {
    frameLog_ = std::fopen(log, "w");
    if (!frameLog_) world.log().warning(std::string("Cannot write the frame log ") + log);
  }
}

WindowedApp::~WindowedApp() {
  Settings::of(world_).removeListener(settingsListener_);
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

void WindowedApp::pollEvents(float seconds) {
  InputState& input = world_.input();
  input_->bindings = KeySettings::of(world_).bindings();
  input_->feel = SteeringFeel::from(Settings::of(world_));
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
  input_->finishFrame(input, seconds);
}

// Where the time from exec to the first presented frame went, as one log line.
void WindowedApp::reportStartup() {
  startup_.reported = true;
  const double now = secondsNow();
  auto ms = [](double from, double to) { return static_cast<int>(std::lround((to - from) * 1e3)); };
  const Startup& s = startup_;
  char line[512];
  std::snprintf(line, sizeof line,
                "Start-up: first frame %d ms after exec: %d before the window was asked for, "
                "window and GL context %d, waiting for the textures %d, renderer %d, waiting for "
                "the glyphs %d, UI renderer %d, until the first frame "
                "began %d, the first frame (a scripted run builds its scene in it) %d",
                static_cast<int>(std::lround(s.sinceExec * 1e3)) + ms(s.began, now),
                static_cast<int>(std::lround(s.sinceExec * 1e3)), ms(s.began, s.window),
                ms(s.window, s.textures), ms(s.textures, s.renderer), ms(s.renderer, s.glyphs),
                ms(s.glyphs, s.ui), ms(s.ui, s.firstFrame), ms(s.firstFrame, now));
  world_.log().info(line);
}

void WindowedApp::setQualityChoice(QualityChoice choice) {
  qualityChoice_ = choice;
  if (choice == QualityChoice::Auto) {
    if (!governor_) governor_.emplace(window_->refreshRate(), softwareRasteriser_);
    renderer_->setQuality(forPlatform(governor_->quality()));
  } else {
    governor_.reset();
    renderer_->setQuality(forPlatform(qualityOfTier(choice).forDriver(softwareRasteriser_)));
  }
  world_.log().info(std::string("Render quality ") + qualityChoiceName(choice) + ": " +
                    renderer_->quality().describe());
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
  const uint64_t started = SDL_GetPerformanceCounter();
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
  pollEvents(seconds);
  if (!startup_.reported && startup_.firstFrame == 0) startup_.firstFrame = secondsNow();

  ui_->beginFrame(pixels, seconds);
  world_.runFrame(seconds);
  playRumble();
  if (debugView_)
    ui_->drawDebug(world_, debugText());
  else if (Settings::of(world_).getBool(kShowFrameRate))
    ui_->drawStatusLine(frameRateText());
  ui_->endFrame();
  bool ok = true;
  if (screenshot)
    ok = saveScreenshot(*screenshot, static_cast<int>(pixels.x), static_cast<int>(pixels.y),
                        world_.log());
  window_->swap();
  if (!startup_.reported) reportStartup();
  // The governor judges the time the frame took to make and hand over, so a redrawn still
  // (a screenshot) or a screenshot run does not count.
  if (governor_ && options_.adaptQuality && !screenshot && seconds > 0) {
    const double took = static_cast<double>(SDL_GetPerformanceCounter() - started) /
                        static_cast<double>(SDL_GetPerformanceFrequency());
    if (governor_->frameTook(took)) {
      renderer_->setQuality(forPlatform(governor_->quality()));
      world_.log().info(std::string("Render quality auto: ") + governor_->tierName() + " (" +
                        renderer_->quality().describe() + ")");
    }
  }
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

std::string WindowedApp::frameRateText() const {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f fps  %.1f ms", 1.0 / smoothedFrame_,
                smoothedFrame_ * 1000.0);
  return buf;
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
