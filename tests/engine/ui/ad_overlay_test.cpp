// The ads on screen: where each sits at the screen's density, what a pointer on them reaches,
// and the player's taps, which belong to the ads and never reach the game's buttons beneath.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "engine/ads/offline_ads.h"
#include "engine/core/game_object.h"
#include "engine/ui/ad_overlay.h"
#include "engine/ui/ui_input.h"
#include "support/probe.h"
#include "support/test_world.h"

namespace {

using engine::AdCorner;
using engine::AdLayout;
using engine::AdPlace;
using engine::AdSize;
using engine::PixelBox;
using engine::Pointer;
using engine::Vec2;
using testing::ElementsAre;

// An AdScreen that shows what a test puts on it.
struct StillScreen : engine::AdScreen {
  // Order counts: where two banners overlap, the later one is on top and gets the pointer.
  std::vector<engine::ShownBanner> banners;
  std::optional<engine::ShownFullScreen> full;
  std::vector<engine::ShownBanner> shownBanners() const override { return banners; }
  std::optional<engine::ShownFullScreen> fullScreen() const override { return full; }
  // This and tap do nothing, because the layout tests only read what is on the screen.
  bool closeFullScreen() override { return false; }
  bool tap(const AdPlace&) override { return false; }
  // Looks up the size in dp for the place, as layoutAds scales it by the density. The last member
  // stays empty, since the layout tests do not look at it.
  void add(AdPlace place) { banners.push_back({place, engine::adSizeDp(place.size), {}}); }
};

// One row of the table: a window of the given pixels and density, and the box the banner must get
// in it. Boxes are in window pixels with y growing downwards, so a top left banner starts at 0, 0.
struct Placed {
  const char* reason;
  AdPlace place;
  Vec2 pixels;
  float density;
  PixelBox expected;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Placed.
// Without it a failure would show the raw bytes of the row instead of its reason.
void PrintTo(const Placed& p, std::ostream* os) {
  *os << p.reason;
}

class BannerPlaces : public ::testing::TestWithParam<Placed> {};

TEST_P(BannerPlaces, SitFlushInTheirCornerAtTheirSizeTimesTheDensity) {
  StillScreen screen;
  screen.add(GetParam().place);
  AdLayout layout = engine::layoutAds(screen, GetParam().pixels, GetParam().density);
  ASSERT_EQ(layout.banners.size(), 1u);
  const PixelBox& box = layout.banners[0].box;
  const PixelBox& want = GetParam().expected;
  EXPECT_FLOAT_EQ(box.x0, want.x0);
  EXPECT_FLOAT_EQ(box.y0, want.y0);
  EXPECT_FLOAT_EQ(box.x1, want.x1);
  EXPECT_FLOAT_EQ(box.y1, want.y1);
  EXPECT_FALSE(layout.fullScreen);
}

// Worked from 320 x 50 dp for a banner and 300 x 250 for a rectangle. At density 2 the banner is
// 640 x 100, so top right starts at 1280 - 640 = 640; the rectangle is 600 x 500 and starts at
// 680, 220. At density 3 the banner would be 960 x 150 in a window 800 wide, so both sides shrink
// by 800/960 to 800 x 125, and 480 - 125 = 355. The rectangle, 900 x 750, shrinks by 720/750 to
// 864 x 720. The proportions are kept in both cases.
INSTANTIATE_TEST_SUITE_P(
    Corners, BannerPlaces,
    ::testing::Values(Placed{"a standard banner at one pixel per dp",
                             AdPlace::banner(AdSize::Banner, AdCorner::TopLeft),
                             {1280, 720},
                             1,
                             {0, 0, 320, 50}},
                      Placed{"top right at density 2 is twice as big",
                             AdPlace::banner(AdSize::Banner, AdCorner::TopRight),
                             {1280, 720},
                             2,
                             {640, 0, 1280, 100}},
                      Placed{"a medium rectangle bottom right at density 2",
                             AdPlace::banner(AdSize::MediumRectangle, AdCorner::BottomRight),
                             {1280, 720},
                             2,
                             {680, 220, 1280, 720}},
                      Placed{"a banner wider than the window shrinks to its width",
                             AdPlace::banner(AdSize::Banner, AdCorner::BottomLeft),
                             {800, 480},
                             3,
                             {0, 355, 800, 480}},
                      Placed{"a rectangle taller than the window shrinks to its height",
                             AdPlace::banner(AdSize::MediumRectangle, AdCorner::BottomLeft),
                             {1280, 720},
                             3,
                             {0, 0, 864, 720}}),
    [](const auto& info) { return testing_support::testNameOf(info.param.reason); });

TEST(AdLayout, AFullScreenAdTakesEveryPointerAndHasItsCloseButtonTopRight) {
  StillScreen screen;
  screen.add(AdPlace::banner(AdSize::Banner, AdCorner::TopLeft));
  screen.full = engine::ShownFullScreen{AdPlace::interstitial(), {}};
  AdLayout layout = engine::layoutAds(screen, {1280, 720}, 1);
  ASSERT_TRUE(layout.fullScreen);
  EXPECT_FLOAT_EQ(layout.fullScreen->box.width(), 1280);
  EXPECT_FLOAT_EQ(layout.fullScreen->box.height(), 720);
  const PixelBox& close = layout.closeButton;
  // Only the corner and a least size are fixed here, so the button may move a little without
  // breaking the test.
  EXPECT_GT(close.x0, 1280 - 100);
  EXPECT_LT(close.y1, 100);
  EXPECT_GE(close.width(), 40) << "big enough for a finger";
  // Taken from the layout's own box, so the hit test follows the button wherever it is put.
  const Vec2 centre{(close.x0 + close.x1) / 2, (close.y0 + close.y1) / 2};
  EXPECT_EQ(layout.hitTest(centre).part, AdLayout::Part::CloseButton);
  EXPECT_EQ(layout.hitTest({10, 10}).part, AdLayout::Part::FullScreenBody)
      << "the banner under the full-screen ad is out of reach";
  EXPECT_EQ(layout.hitTest({640, 700}).part, AdLayout::Part::FullScreenBody);
}

TEST(AdLayout, OverlappingBannersGiveThePointerToTheOneDrawnLast) {
  StillScreen screen;
  const AdPlace rectangle = AdPlace::banner(AdSize::MediumRectangle, AdCorner::BottomLeft);
  const AdPlace banner = AdPlace::banner(AdSize::Banner, AdCorner::BottomLeft);
  screen.add(rectangle);
  screen.add(banner);
  // At density 1 the rectangle covers x 0 to 300 and y 470 to 720, and the banner x 0 to 320 and y
  // 670 to 720. The point 100, 700 lies in both and goes to the banner, added last; 100, 600 lies
  // in the rectangle alone; 310, 600 is past the rectangle's right edge and above the banner, so
  // it hits nothing.
  AdLayout layout = engine::layoutAds(screen, {1280, 720}, 1);
  EXPECT_EQ(layout.hitTest({100, 700}), (AdLayout::Hit{AdLayout::Part::Banner, banner}));
  EXPECT_EQ(layout.hitTest({100, 600}), (AdLayout::Hit{AdLayout::Part::Banner, rectangle}));
  EXPECT_EQ(layout.hitTest({310, 600}).part, AdLayout::Part::None) << "right of the rectangle";
}

struct Density {
  const char* reason;
  // A dpi of 0 means that the display did not report one; pixelsPerPoint then decides alone.
  float pixelsPerPoint, dpi;
  bool phone;
  float expected;
};
void PrintTo(const Density& d, std::ostream* os) {
  *os << d.reason;
}
class ScreenDensity : public ::testing::TestWithParam<Density> {};
TEST_P(ScreenDensity, FollowsTheDisplay) {
  EXPECT_FLOAT_EQ(engine::adDensity(GetParam().pixelsPerPoint, GetParam().dpi, GetParam().phone),
                  GetParam().expected);
}
// The dpi is measured against 96 on a desktop and 160 on a phone: 192 / 96 = 2 and 480 / 160 = 3.
// The result is held between 1 and 4, so 72 / 96 = 0.75 becomes 1 and 5000 / 160 = 31.25 becomes
// 4.
INSTANTIATE_TEST_SUITE_P(
    Displays, ScreenDensity,
    ::testing::Values(Density{"unknown dpi: one pixel per point", 1, 0, false, 1},
                      Density{"a high-DPI window doubles it", 2, 0, false, 2},
                      Density{"a 192 dpi desktop display", 1, 192, false, 2},
                      Density{"a 480 dpi phone", 1, 480, true, 3},
                      Density{"never below a pixel", 1, 72, false, 1},
                      Density{"capped for a display that reports nonsense", 1, 5000, true, 4}),
    [](const auto& info) { return testing_support::testNameOf(info.param.reason); });

// A full-window button under the ads, counting its presses, with the offline network serving.
const char* kUnderTheAds = R"({"objects": [
  {"name": "Count", "components": [{"type": "Probe"}]},
  {"name": "LeftTheApp", "components": [{"type": "Probe"}]},
  {"name": "Ui", "components": [{"type": "Canvas"}], "children": [
    {"name": "Everywhere", "components": [
      {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
      {"type": "Button", "onClick": [{"target": "Count", "component": "Probe", "operation": "count"}]}]}]}]})";

const char* kApp = "zelo-pub-5310298746021835~6081733290";
const char* kUnit = "zelo-pub-5310298746021835/2174960385";

// Plays taps against a world with the ad overlay and the game's UI both running. A test puts an ad
// up with showBanner or showInterstitial, feeds pointers through frame, then looks at three
// things: the pointers left for the game, the addresses the device opened and the presses counted
// by the Count probe.
class AdTaps : public ::testing::Test {
 protected:
  AdTaps() : t(testing_support::registerProbes) {
    t.device().overrideNetwork(engine::NetworkReachability::ViaLocalNetwork);
    t.loadSceneText("under_the_ads", kUnderTheAds);
    // The overlay has to take the pointers that belong to ads before UiInput turns them into
    // presses, and it is added first.
    overlay = &t.world().addSystem(std::make_unique<engine::AdOverlay>());
    // At density 2 on a 1280 x 720 window, whose reference pixels are its pixels.
    overlay->setScreen(engine::fitScreen({1280, 720}), 2);
    t.world().addSystem(std::make_unique<engine::UiInput>());
    // With no latency a load is done after a single frame, which both show helpers count on.
    ads.setLatency(0);
    ads.display().initialize(kApp);
    t.frames(1);
  }
  // A top-left banner, loaded and shown: 640 x 100 window pixels.
  void showBanner() {
    banner = ads.display().createBannerView(kUnit, AdSize::Banner, AdCorner::TopLeft);
    // Counts on a probe of its own, so leaving the app is told apart from a press of the game's
    // button.
    banner->onAdLeavingApplication.add(
        engine::Handler::of(probe("LeftTheApp"), "count", &testing_support::Probe::count));
    banner->loadAd({});
    banner->show();
    t.frames(1);
    ASSERT_EQ(ads.screen().shownBanners().size(), 1u);
  }
  void showInterstitial() {
    // This handle is gone when the helper returns, yet the tests find the ad still up: it stays on
    // screen without its caller holding on to it.
    auto i = ads.display().createInterstitial(kUnit);
    i->loadAd({});
    // The load needs this frame to finish before show is called. Showing takes effect at once: the
    // ad is up and the world suspended with no further frame.
    t.frames(1);
    i->show();
    ASSERT_TRUE(ads.screen().fullScreen());
    ASSERT_TRUE(t.world().suspended());
  }
  // One frame with the pointers as the platform leaves them; `at` is in window pixels, y down.
  void frame(std::vector<Pointer> pointers) {
    // Replaces the whole list before the frame runs. What a test finds in it afterwards is what
    // the overlay left for the game, so an empty list means the finger was taken.
    t.world().input().pointers = std::move(pointers);
    t.frames(1);
  }
  // Tests give points with y down, like the ad boxes, while the input counts y up from the bottom
  // of the 720 pixel window: 600, 90 becomes 600, 630.
  static Vec2 px(float x, float y) { return {x, 720 - y}; }
  // The three flags are: is down, went down in this frame, went up in this frame. The leading 0 is
  // the same in down, held and up, so a sequence of them is one finger.
  static Pointer down(Vec2 at) { return {0, px(at.x, at.y), true, true, false}; }
  static Pointer held(Vec2 at) { return {0, px(at.x, at.y), true, false, false}; }
  static Pointer up(Vec2 at) { return {0, px(at.x, at.y), false, false, true}; }
  testing_support::Probe& probe(const char* name) {
    return t.object(name).component<testing_support::Probe>();
  }
  int gamePresses() { return probe("Count").counter; }

  testing_support::TestWorld t;
  // Initialised from t, so it must stay declared after it. The cast to a reference throws if the
  // world's ad platform is not the offline one, so no test runs against another.
  engine::OfflineAds& ads = dynamic_cast<engine::OfflineAds&>(engine::adPlatform(t.world()));
  engine::AdOverlay* overlay = nullptr;
  // Kept in the fixture so that the view and its handler outlive showBanner.
  std::shared_ptr<engine::BannerView> banner;
};

TEST_F(AdTaps, ATapOnABannerOpensTheAdvertiserAndNeverPressesTheButtonBeneath) {
  showBanner();
  // Copied before the tap, to compare with what the device is asked to open.
  const std::string url = ads.screen().shownBanners()[0].creative.url;
  frame({down({600, 90})});  // inside 640 x 100: the banner at density 2
  EXPECT_TRUE(t.world().input().pointers.empty()) << "the game does not see a finger on an ad";
  frame({held({600, 90})});
  EXPECT_TRUE(t.world().input().pointers.empty());
  frame({up({600, 90})});
  EXPECT_THAT(t.device().openedUrls(), ElementsAre(url));
  // Gives the event for leaving the app one more frame to reach its handler before the count is
  // read.
  t.frames(1);
  EXPECT_EQ(probe("LeftTheApp").counter, 1) << "the tap sent the player out of the app";
  EXPECT_EQ(gamePresses(), 0);

  // 700 is past the banner's right edge at 640, so this finger is the game's from the start.
  frame({down({700, 90})});
  frame({up({700, 90})});
  EXPECT_EQ(gamePresses(), 1) << "beside the banner the button is pressed";
  EXPECT_EQ(t.device().openedUrls().size(), 1u);
}

TEST_F(AdTaps, AFingerThatSlidesOffTheBannerTapsNeitherTheAdNorTheGame) {
  showBanner();
  frame({down({100, 50})});
  // Far outside the 640 x 100 banner. The ad owns a finger by where it went down, not by where it
  // is now, and a release out here opens nothing.
  frame({held({900, 400})});
  EXPECT_TRUE(t.world().input().pointers.empty()) << "still the ad's, wherever it goes";
  frame({up({900, 400})});
  t.frames(1);
  EXPECT_TRUE(t.device().openedUrls().empty());
  EXPECT_EQ(gamePresses(), 0);
}

TEST_F(AdTaps, TheInterstitialsBodyOpensTheAdvertiserAndItsCloseButtonResumesTheGame) {
  showInterstitial();
  const std::string url = ads.screen().fullScreen()->creative.url;
  frame({down({640, 400})});
  frame({up({640, 400})});
  EXPECT_THAT(t.device().openedUrls(), ElementsAre(url));
  EXPECT_TRUE(ads.screen().fullScreen()) << "it stays up until closed";
  EXPECT_TRUE(t.world().suspended());

  // Uses the same window and density as the overlay was given in the constructor; with other
  // values the tap could miss the button.
  const PixelBox close = engine::layoutAds(ads.screen(), {1280, 720}, 2).closeButton;
  const Vec2 onClose{(close.x0 + close.x1) / 2, (close.y0 + close.y1) / 2};
  frame({down(onClose)});
  frame({up(onClose)});
  EXPECT_FALSE(ads.screen().fullScreen());
  EXPECT_FALSE(t.world().suspended());
  // The world runs again, so a press that had been held back during the suspension would show up
  // in these frames.
  t.frames(2);
  EXPECT_EQ(gamePresses(), 0) << "the taps on the ad never reached the button beneath";
  EXPECT_EQ(t.device().openedUrls().size(), 1u);
}

TEST_F(AdTaps, TheBackKeyClosesAFullScreenAdAndOnlyThat) {
  // Set by hand as the platform would. Reading it after the frame tells whether the overlay took
  // the key or left it.
  t.world().input().back = true;
  t.frames(1);
  EXPECT_TRUE(t.world().input().back) << "no ad up: the key is the game's";
  showInterstitial();
  t.world().input().back = true;
  t.frames(1);
  EXPECT_FALSE(ads.screen().fullScreen());
  EXPECT_FALSE(t.world().suspended());
  EXPECT_FALSE(t.world().input().back) << "the game does not also go back";
}

TEST_F(AdTaps, AFingerHeldOnTheGameWhenAnAdCoversItIsTheGamesAgainOnceItCloses) {
  // The finger goes down with no ad up, so it belongs to the game and not to the ad that comes
  // later.
  frame({down({640, 400})});
  showInterstitial();
  frame({held({640, 400})});
  EXPECT_TRUE(t.world().input().pointers.empty()) << "hidden while the ad is up";
  // Closed through the screen and not by a tap on the button, because the one finger must stay
  // down throughout.
  ads.screen().closeFullScreen();
  frame({held({640, 400})});
  // The same finger is passed on again without a new press, since the ad never owned it.
  EXPECT_EQ(t.world().input().pointers.size(), 1u);
  frame({up({640, 400})});
  EXPECT_EQ(gamePresses(), 0) << "the UI forgot the press when the game was suspended";
}

}  // namespace
