// The driving screen's panels stay clear of the banners shown with them, at window sizes from
// a small desktop window to a phone held either way: the banners are sized in the screen's
// pixels, so on a small window they take a larger share of the canvas.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/ads/offline_ads.h"
#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/ui/ad_overlay.h"
#include "engine/ui/back_key.h"
#include "engine/ui/keep_clear.h"
#include "engine/ui/ui.h"
#include "game/screens/gerragecontrol.h"
#include "game/state/keys.h"
#include "support/test_world.h"

namespace {

using engine::AdCorner;
using engine::AdPlace;
using engine::AdSize;
using engine::UiBox;
using engine::Vec2;

// Offline ads whose screen shows the three banners that come up with the end-of-level and
// pause panels, whatever the network has loaded.
class ShowingAds : public engine::OfflineAds {
 public:
  using OfflineAds::OfflineAds;
  struct Still : engine::AdScreen {
    std::vector<engine::ShownBanner> shownBanners() const override {
      std::vector<engine::ShownBanner> out;
      for (AdPlace p : {AdPlace::banner(AdSize::Banner, AdCorner::TopRight),
                        AdPlace::banner(AdSize::MediumRectangle, AdCorner::BottomRight),
                        AdPlace::banner(AdSize::Banner, AdCorner::BottomLeft)})
        out.push_back({p, engine::adSizeDp(p.size), {}});
      return out;
    }
    std::optional<engine::ShownFullScreen> fullScreen() const override { return {}; }
    bool closeFullScreen() override { return false; }
    bool tap(const AdPlace&) override { return false; }
  } still;
  engine::AdScreen& screen() override { return still; }
};

struct Window {
  const char* name;
  Vec2 pixels;
  float density;
};
void PrintTo(const Window& w, std::ostream* os) { *os << w.name; }

class PanelsClearOfAds : public ::testing::TestWithParam<Window> {
 protected:
  testing_support::TestWorld t;
  engine::AdOverlay* overlay = nullptr;

  void SetUp() override {
    t.world().addSystem(std::make_unique<ShowingAds>(t.world()));
    overlay = &t.world().addSystem(std::make_unique<engine::AdOverlay>());
    overlay->setScreen(engine::fitScreen(GetParam().pixels), GetParam().density);
    t.world().prefs().setInt(game::keys::kLevel, 2);
    game::gerragecontrol::carselection = 0;
    t.loadScene(game::scenes::kDriving);
    t.frames(1);
  }

  std::vector<UiBox> banners() {
    const engine::UiScreen& s = overlay->screen();
    std::vector<UiBox> out;
    for (const auto& ad :
         engine::layoutAds(engine::adPlatform(t.world()).screen(), s.pixels, overlay->density()).banners) {
      const Vec2 a = s.toReference({ad.box.x0, ad.box.y1});
      const Vec2 b = s.toReference({ad.box.x1, ad.box.y0});
      out.push_back({a.x, a.y, b.x - a.x, b.y - a.y});
    }
    return out;
  }
};

TEST_P(PanelsClearOfAds, NoPartOfAPanelLiesUnderABannerAndItsButtonsStillTakeTaps) {
  const Vec2 canvas = overlay->screen().canvasSize;
  const std::vector<UiBox> ads = banners();
  ASSERT_EQ(ads.size(), 3u);
  for (const char* panel : {"Canvas/PausePanel", "Canvas/LevelCompletePanel",
                            "Canvas/LevelFailedPanel"}) {
    SCOPED_TRACE(panel);
    engine::GameObject& root = t.object(panel);
    root.setActive(true);
    t.frames(1);
    std::vector<const engine::GameObject*> open(root.children().begin(), root.children().end());
    int checked = 0;
    while (!open.empty()) {
      const engine::GameObject* o = open.back();
      open.pop_back();
      if (!o->activeSelf()) continue;
      for (const engine::GameObject* c : o->children()) open.push_back(c);
      if (!o->findComponent<engine::UiRect>()) continue;
      const UiBox box = engine::layoutBox(*o, canvas);
      ++checked;
      EXPECT_GE(box.x, -0.5f) << o->path();
      EXPECT_LE(box.x + box.w, canvas.x + 0.5f) << o->path();
      for (const UiBox& ad : ads)
        EXPECT_FALSE(engine::overlaps(box, ad))
            << o->path() << " at " << box.x << "," << box.y << " " << box.w << "x" << box.h
            << " lies under the banner at " << ad.x << "," << ad.y << " " << ad.w << "x" << ad.h;
      // What is written on it is still big enough to read.
      EXPECT_GE(engine::contentScaleOf(*o), 0.5f) << o->path();
    }
    EXPECT_GT(checked, 3) << "the panel's window and buttons were laid out";
    root.setActive(false);
  }
  // The pause panel's Resume button, wherever it went, is what the back key (a tap on its
  // centre) reaches.
  t.object("Canvas/PausePanel").setActive(true);
  t.frames(1);
  auto& back = t.object("BackKey").component<engine::BackKey>();
  const engine::GameObject* pressed = back.press();
  ASSERT_NE(pressed, nullptr);
  EXPECT_EQ(pressed->path(), "Canvas/PausePanel/Resume");
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PanelsClearOfAds,
    ::testing::Values(Window{"Desktop1280x720", {1280, 720}, 1},
                      Window{"Desktop960x540", {960, 540}, 1},
                      Window{"Desktop800x600", {800, 600}, 1},
                      Window{"Desktop640x360", {640, 360}, 1},
                      Window{"HighDpi2560x1440", {2560, 1440}, 2},
                      Window{"PhoneLandscape", {2400, 1080}, 2.75f},
                      Window{"PhonePortrait", {1080, 2400}, 2.75f},
                      Window{"Tablet", {2048, 1536}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
