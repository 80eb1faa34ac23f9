#include "engine/ui/ad_overlay.h"

#include <imgui.h>

#include <algorithm>

#include "engine/ads/ad_platform.h"
#include "engine/ui/ad_painter.h"
#include "engine/ui/ui_renderer.h"

namespace engine {
namespace {

constexpr float kCloseSizeDp = 40;
constexpr float kCloseMarginDp = 14;

PixelBox cornerBox(AdCorner corner, float w, float h, Vec2 pixels) {
  const bool right = corner == AdCorner::TopRight || corner == AdCorner::BottomRight;
  const bool bottom = corner == AdCorner::BottomLeft || corner == AdCorner::BottomRight;
  const float x0 = right ? pixels.x - w : 0;
  const float y0 = bottom ? pixels.y - h : 0;
  return {x0, y0, x0 + w, y0 + h};
}

}  // namespace

AdLayout::Hit AdLayout::hitTest(Vec2 pixel) const {
  if (fullScreen) {
    if (closeButton.contains(pixel)) return {Part::CloseButton, fullScreen->place};
    return {Part::FullScreenBody, fullScreen->place};
  }
  for (auto it = banners.rbegin(); it != banners.rend(); ++it)
    if (it->box.contains(pixel)) return {Part::Banner, it->place};
  return {};
}

AdLayout layoutAds(const AdScreen& screen, Vec2 pixels, float density) {
  AdLayout layout;
  density = std::max(density, 0.1f);
  for (const ShownBanner& b : screen.shownBanners()) {
    const float w = static_cast<float>(b.sizeDp.width), h = static_cast<float>(b.sizeDp.height);
    if (w <= 0 || h <= 0) continue;
    // A window too small for the ad at its density gets it smaller rather than cut off.
    const float d = std::min({density, pixels.x / w, pixels.y / h});
    layout.banners.push_back(
        {b.place, b.creative, cornerBox(b.place.corner, w * d, h * d, pixels), d});
  }
  if (std::optional<ShownFullScreen> f = screen.fullScreen()) {
    // The close button keeps a finger's size on any window that can show it.
    const float d = std::min(density, std::min(pixels.x, pixels.y) / 240);
    layout.fullScreen = AdOnScreen{f->place, f->creative, {0, 0, pixels.x, pixels.y}, d};
    const float size = kCloseSizeDp * d, margin = kCloseMarginDp * d;
    layout.closeButton = {pixels.x - margin - size, margin, pixels.x - margin, margin + size};
  }
  return layout;
}

float adDensity(float pixelsPerPoint, float displayDpi, bool phone) {
  const float baseline = phone ? 160.0f : 96.0f;
  const float byDpi = displayDpi > 0 ? std::clamp(displayDpi / baseline, 1.0f, 4.0f) : 1.0f;
  return std::max(pixelsPerPoint, 1.0f) * byDpi;
}

void AdOverlay::frameStarted(World& world) {
  std::vector<Pointer>& pointers = world.input().pointers;
  AdPlatform* ads = world.findSystem<AdPlatform>();
  if (!ads) {
    held_.clear();
    return;
  }
  AdScreen& screen = ads->screen();
  const AdLayout layout = layoutAds(screen, screen_.pixels, density_);
  const bool covered = layout.fullScreen.has_value();
  if (covered && world.input().back) {
    // A phone's back button dismisses the ad over the game, and goes no further.
    world.input().back = false;
    screen.closeFullScreen();
  }
  std::vector<int> seen;
  // Walks the frame's pointers once; those the ads keep are erased from the game's view.
  for (auto it = pointers.begin(); it != pointers.end();) {
    const Pointer& p = *it;
    seen.push_back(p.id);
    const Vec2 pixel = screen_.toPixels(p.position);
    if (p.pressed) {
      AdLayout::Hit hit = layout.hitTest(pixel);
      if (hit.part != AdLayout::Part::None) held_[p.id] = hit;
    }
    auto held = held_.find(p.id);
    if (held == held_.end()) {
      // Held since before the full-screen ad came up: the game gets it back once it closes.
      it = covered ? pointers.erase(it) : std::next(it);
      continue;
    }
    if (p.released || !p.down) {
      const AdLayout::Hit target = held->second;
      held_.erase(held);
      if (p.released && layout.hitTest(pixel) == target) {
        if (target.part == AdLayout::Part::CloseButton)
          screen.closeFullScreen();
        else
          screen.tap(target.place);
      }
    }
    it = pointers.erase(it);
  }
  // A pointer that vanished without a release (focus lost) taps nothing.
  std::erase_if(held_, [&](const auto& entry) {
    return std::find(seen.begin(), seen.end(), entry.first) == seen.end();
  });
}

void AdOverlay::draw(World& world) {
  if (!ui_) return;
  AdPlatform* ads = world.findSystem<AdPlatform>();
  if (!ads) return;
  const AdLayout layout = layoutAds(ads->screen(), screen_.pixels, density_);
  std::vector<AdLayout::Hit> held;
  for (const auto& [id, hit] : held_) held.push_back(hit);
  paintAds(*ImGui::GetForegroundDrawList(), layout, ui_->fonts(), held);
}

}  // namespace engine
