// The UI's drawing layer in a windowed run: owns the ImGui context, its fonts and its GL
// backend, and paints the World's canvases each frame (UiPainter).
//
// Per frame, on the main thread: beginFrame() before World::runFrame, the canvases are painted
// at frame step 7 through UiDrawSystem, endFrame() after runFrame draws everything with GL
// over the 3D scene. Other systems may add to ImGui::GetForegroundDrawList() from their own
// draw() (framebuffer pixels, y down; screen() gives the scale): it is drawn over the UI.
//
// Lifetime: create and destroy it with the GL context current. There is one ImGui context per
// process, so there is at most one UiRenderer at a time.
#pragma once

#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/render/gl_shaders.h"
#include "engine/ui/ui_fonts.h"
#include "engine/ui/ui_screen.h"

namespace engine {

class UiPainter;

class UiRenderer {
 public:
  // `fonts` is buildUiFontAtlas() made ahead (on another thread, while the window opened);
  // without one it is made here.
  UiRenderer(GlslTarget target, Log& log, UiFontAtlas fonts = {});
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // Starts a frame for a framebuffer of `pixels` that lasts `seconds` (any value >= 0).
  void beginFrame(Vec2 pixels, float seconds);
  // Paints every shown canvas of `world`.
  void drawWorld(World& world);
  // The debug view: every UiRect outlined and `text` in a box at the top-left.
  void drawDebug(World& world, const std::string& text);
  // A small line at the bottom centre of the window, over everything (the frame rate the
  // player asked to see); between beginFrame and endFrame.
  void drawStatusLine(const std::string& text);
  // Draws the frame's UI with GL into the current framebuffer.
  void endFrame();
  // Between drawWorld and endFrame: whether what is painted so far hides the whole framebuffer
  // (hidesWholeScreen), so that a 3D scene drawn under it could not be seen.
  bool hidesScreen() const;

  const UiScreen& screen() const { return screen_; }
  const UiFonts& fonts() const { return atlas_.fonts; }

 private:
  void buildFonts(float scale);
  Log& log_;
  UiScreen screen_;
  UiFontAtlas atlas_;       // outlives the ImGui context that uses it
  bool freshAtlas_ = true;  // its pixels are still on the CPU side, waiting for the GL texture
  bool inFrame_ = false;
  bool deviceReady_ = false;  // the backend has made its GL objects (on the first frame)
  std::unique_ptr<UiPainter> painter_;
};

// The UI's place in the frame (step 7). Painting issues no GL, so it may come before the 3D
// scene's system, which can then ask hidesScreen(); the UI is drawn over the scene at endFrame.
// The World owns this adapter; the platform owns the UiRenderer and detaches it before
// destroying it.
class UiDrawSystem : public WorldSystem {
 public:
  explicit UiDrawSystem(UiRenderer* ui) : ui_(ui) {}
  void draw(World& world) override {
    if (ui_) ui_->drawWorld(world);
  }
  void detach() { ui_ = nullptr; }
  // The UI renderer of a windowed run, for systems that draw over the UI (its screen()).
  UiRenderer* renderer() const { return ui_; }

 private:
  UiRenderer* ui_;
};

}  // namespace engine
