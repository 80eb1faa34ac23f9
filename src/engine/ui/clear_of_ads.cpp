#include "engine/ui/clear_of_ads.h"

#include <algorithm>
#include <vector>

#include "engine/ads/ad_platform.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/ad_overlay.h"
#include "engine/ui/keep_clear.h"
#include "engine/ui/ui.h"

namespace engine {

namespace {

// The box round every shown object below `root` that has a rectangle of its own.
bool contentBox(const GameObject& root, Vec2 canvas, UiBox& out) {
  bool any = false;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::vector<const GameObject*> open(root.children().begin(), root.children().end());
  while (!open.empty()) {
    const GameObject* o = open.back();
    open.pop_back();
    if (!o->activeSelf() || !o->findComponent<UiRect>()) continue;
    const UiBox b = layoutBox(*o, canvas);
    if (!any) {
      x0 = b.x, y0 = b.y, x1 = b.x + b.w, y1 = b.y + b.h;
      any = true;
    } else {
      x0 = std::min(x0, b.x), y0 = std::min(y0, b.y);
      x1 = std::max(x1, b.x + b.w), y1 = std::max(y1, b.y + b.h);
    }
    for (const GameObject* c : o->children()) open.push_back(c);
  }
  out = {x0, y0, x1 - x0, y1 - y0};
  return any;
}

}  // namespace

void ClearOfAds::reflect(ClassBuilder<ClearOfAds>& c) {
  c.field("gap", &ClearOfAds::gap).field("smallest", &ClearOfAds::smallest);
}

void ClearOfAds::lateUpdate() {
  UiRect* rect = gameObject().findComponent<UiRect>();
  if (!rect) return;
  const AdOverlay* overlay = world().findSystem<AdOverlay>();
  AdPlatform* ads = world().findSystem<AdPlatform>();
  // The contents as the scene lays them out; the fit below is worked out from there each frame.
  rect->contentScale = 1;
  rect->contentShift = {0, 0};
  if (!overlay || !ads || !gameObject().activeInHierarchy()) return;
  const UiScreen& screen = overlay->screen();
  UiBox content;
  if (!contentBox(gameObject(), screen.canvasSize, content)) return;
  std::vector<UiBox> banners;
  for (const AdOnScreen& ad : layoutAds(ads->screen(), screen.pixels, overlay->density()).banners) {
    // Framebuffer pixels (y down) to reference pixels (y up).
    const Vec2 a = screen.toReference({ad.box.x0, ad.box.y1});
    const Vec2 b = screen.toReference({ad.box.x1, ad.box.y0});
    banners.push_back({a.x, a.y, b.x - a.x, b.y - a.y});
  }
  ClearFit fit = fitClear(content, banners, {0, 0, screen.canvasSize.x, screen.canvasSize.y}, gap);
  fit.scale = std::max(fit.scale, std::min(smallest, 1.0f));
  // The children shrink about the backdrop's centre and then move: work out the shift that
  // lands the content's centre where the fit wants it.
  const UiBox own = layoutBox(gameObject(), screen.canvasSize);
  const Vec2 centre{own.x + own.w / 2, own.y + own.h / 2};
  const Vec2 contentCentre{content.x + content.w / 2, content.y + content.h / 2};
  const Vec2 scaled{centre.x + (contentCentre.x - centre.x) * fit.scale,
                    centre.y + (contentCentre.y - centre.y) * fit.scale};
  rect->contentScale = fit.scale;
  rect->contentShift = {contentCentre.x + fit.shift.x - scaled.x,
                        contentCentre.y + fit.shift.y - scaled.y};
}

}  // namespace engine
