// The ads on screen in a windowed run: where each shown ad sits in the window, the player's
// taps on them, and their drawing over the game's UI.
//
// Banners sit flush in their corner at their standard size (320 x 50 or 300 x 250
// density-independent pixels) times the screen's density, shrunk only if the window is too
// small to hold them. A full-screen ad (interstitial or video) covers the whole window, with a
// close button in its top-right corner.
//
// Taps: a pointer that goes down on an ad belongs to the ads from then on: it is taken out of
// World::input().pointers every frame until it is let go, so neither the UI's buttons nor the
// driving controls under the banner see it. Let go over the same ad, it taps that ad
// (AdScreen::tap: the advertiser's address opens and the player leaves the app); let go over
// the full-screen ad's close button, it closes the ad (AdScreen::closeFullScreen). While a
// full-screen ad is up every pointer belongs to it, and the back key (Esc, a phone's back
// button) closes it instead of reaching the game; the World is suspended meanwhile, so
// nothing else runs anyway.
//
// The system runs at frame step 1 (frameStarted, also in suspended frames): add it before
// UiInput so the ads see the pointers first. It finds the World's AdPlatform itself and does
// nothing while there is none. It draws at step 7 into ImGui's foreground list, over the UI,
// when it has a UiRenderer (a windowed run); headless, it only lays out and takes taps.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "engine/ads/ad_screen.h"
#include "engine/core/world.h"
#include "engine/ui/ui_screen.h"

namespace engine {

class UiRenderer;

// A rectangle in framebuffer pixels, y down from the top-left.
struct PixelBox {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
  bool contains(Vec2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

struct AdOnScreen {
  AdPlace place;
  AdCreative creative;
  PixelBox box;
  float density = 1;  // framebuffer pixels per density-independent pixel, as drawn
};

struct AdLayout {
  std::vector<AdOnScreen> banners;  // in draw order: later ones over earlier ones
  std::optional<AdOnScreen> fullScreen;
  PixelBox closeButton;  // only while fullScreen is set

  // What a pointer at `pixel` reaches: the full-screen ad's close button or body, else the
  // topmost banner there.
  enum class Part { None, Banner, FullScreenBody, CloseButton };
  struct Hit {
    Part part = Part::None;
    AdPlace place;
    bool operator==(const Hit&) const = default;
  };
  Hit hitTest(Vec2 pixel) const;
};

// Lays out what `screen` shows on a framebuffer of `pixels` at `density` framebuffer pixels per
// density-independent pixel.
AdLayout layoutAds(const AdScreen& screen, Vec2 pixels, float density);

// Framebuffer pixels per density-independent pixel: the window's pixels per point (high-DPI
// screens) times the display's dots per inch over the platform's baseline (160 on a phone, 96
// on a desktop), never below one pixel; `displayDpi` <= 0 means unknown.
float adDensity(float pixelsPerPoint, float displayDpi, bool phone);

class AdOverlay : public WorldSystem {
 public:
  // The window's screen (framebuffer size and the UI's fit, for the pointers' reference
  // pixels) and its density; the platform sets them every frame.
  void setScreen(const UiScreen& screen, float density) {
    screen_ = screen;
    density_ = density;
  }
  const UiScreen& screen() const { return screen_; }
  float density() const { return density_; }
  // The UI renderer whose ImGui frame the ads are drawn into; null draws nothing. The platform
  // owns it and detaches it (null) before destroying it.
  void setRenderer(UiRenderer* ui) { ui_ = ui; }

  void frameStarted(World& world) override;
  void draw(World& world) override;

 private:
  UiScreen screen_;
  float density_ = 1;
  UiRenderer* ui_ = nullptr;
  std::map<int, AdLayout::Hit> held_;  // pointer id -> the part of an ad it went down on
};

}  // namespace engine
