// The offline ad network: when loads are answered and served, what reaches the screen, what
// the player's close and tap do, and when events arrive.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/ads/ad_ids.h"
#include "engine/ads/offline_ads.h"
#include "support/test_world.h"
#include "test_ids.h"

using engine::AdCorner;
using engine::AdPlace;
using engine::AdSize;
using engine::Handler;
using engine::NetworkReachability;
using testing::ElementsAre;

namespace {

using ads_test::kApp;
using ads_test::kUnit;
const AdPlace kTopLeft = AdPlace::banner(AdSize::Banner, AdCorner::TopLeft);
// The second place differs from the first in size and corner, so tests can have both on screen at
// once and switch fill for one without the other.
const AdPlace kRightRect = AdPlace::banner(AdSize::MediumRectangle, AdCorner::BottomRight);

// Collects the events it is subscribed to, in order.
struct Listener : engine::Object {
  std::vector<std::string> heard;
  // Runs inside loaded(), after the event has been noted, so a test can act from within the
  // network's callback.
  std::function<void()> onLoaded;
  void loaded() {
    heard.push_back("loaded");
    if (onLoaded) onLoaded();
  }
  void closed() { heard.push_back("closed"); }
  void left() { heard.push_back("left"); }
  void boom() { throw std::runtime_error("listener broke"); }
};

// The log sink captures what is written to the world's log, and the listener gathers events from
// all the views a test makes, so the heard list shows their order across views.
struct OfflineNetwork : testing::Test {
  testing_support::TestWorld t;
  engine::OfflineAds& ads = dynamic_cast<engine::OfflineAds&>(engine::adPlatform(t.world()));
  Listener who;
  engine::CaptureSink log{t.log()};

  // The tests' timings rest on this latency of 0.1 seconds: a frame of 0.05 is half of it, and 0.2
  // seconds leaves room for an answer to arrive.
  OfflineNetwork() {
    t.device().overrideNetwork(NetworkReachability::ViaLocalNetwork);
    ads.setLatency(0.1f);
    t.frames(1);
  }
  // The view is subscribed but not loaded. Tests call loadAd themselves, because when the request
  // is made is often what they check.
  std::shared_ptr<engine::BannerView> banner(const std::string& unit = kUnit,
                                             AdPlace at = kTopLeft) {
    auto v = ads.display().createBannerView(unit, at.size, at.corner);
    v->onAdLoaded.add(Handler::of(who, "loaded", &Listener::loaded));
    v->onAdLeavingApplication.add(Handler::of(who, "left", &Listener::left));
    return v;
  }
  std::shared_ptr<engine::InterstitialAd> interstitial(const std::string& unit = kUnit) {
    auto i = ads.display().createInterstitial(unit);
    i->onAdLoaded.add(Handler::of(who, "loaded", &Listener::loaded));
    i->onAdClosed.add(Handler::of(who, "closed", &Listener::closed));
    i->onAdLeavingApplication.add(Handler::of(who, "left", &Listener::left));
    return i;
  }
  // Keeps the order of the screen's own list, which the ElementsAre checks rely on.
  std::vector<AdPlace> onScreen() {
    std::vector<AdPlace> out;
    for (const auto& b : ads.screen().shownBanners()) out.push_back(b.place);
    return out;
  }
};

TEST(OfflineAdPlatform, IsAddedOnceAndGivesWayToAPlatformAddedBefore) {
  testing_support::TestWorld t;
  engine::AdPlatform& first = engine::adPlatform(t.world());
  EXPECT_EQ(&engine::adPlatform(t.world()), &first);

  testing_support::TestWorld other;
  // The platform has to be added before the first adPlatform call, which then finds it and does
  // not add another.
  auto& mine = other.world().addSystem(std::make_unique<engine::OfflineAds>(other.world()));
  EXPECT_EQ(&engine::adPlatform(other.world()), &mine);
}

TEST_F(OfflineNetwork, ALoadIsAnsweredAfterTheLatencyInUnscaledTimeAtTheStartOfAFrame) {
  ads.display().initialize(kApp);
  t.world().time().setTimeScale(0);  // a frozen game still receives its ads
  auto v = banner();
  v->loadAd({});
  EXPECT_TRUE(who.heard.empty()) << "never inside the call";
  t.frames(1, 0.05f);
  EXPECT_TRUE(who.heard.empty()) << "half the latency";
  // The second 0.05 brings the wait to the full 0.1, and the answer comes in that same frame.
  t.frames(1, 0.05f);
  EXPECT_THAT(who.heard, ElementsAre("loaded"));
  EXPECT_THAT(onScreen(), ElementsAre(kTopLeft)) << "a new view is shown";
  EXPECT_EQ(ads.screen().shownBanners()[0].sizeDp, (engine::AdSizeDp{320, 50}));
}

TEST_F(OfflineNetwork, AHiddenViewKeepsItsAdOffScreenAndAShownOneShowsItWhenItArrives) {
  ads.display().initialize(kApp);
  auto hidden = banner();
  hidden->loadAd({});
  // Hiding comes after the request and does not cancel it: the ad arrives off screen, and the
  // later show needs no new load.
  hidden->hide();
  auto shownEarly = banner(kUnit, kRightRect);
  shownEarly->loadAd({});
  shownEarly->show();
  EXPECT_TRUE(onScreen().empty()) << "a shown view without an ad draws nothing";
  t.seconds(0.2f);
  EXPECT_THAT(onScreen(), ElementsAre(kRightRect));
  EXPECT_EQ(ads.screen().shownBanners()[0].sizeDp, (engine::AdSizeDp{300, 250}));
  hidden->show();
  // The top-left view appeared last but was created first, so it leads the list.
  EXPECT_THAT(onScreen(), ElementsAre(kTopLeft, kRightRect)) << "in the order of creation";
}

// One way for a load to fail. arrange puts the network in the wanted state before any view exists,
// and unit is used for the banner and the interstitial alike.
struct Refusal {
  const char* reason;
  std::function<void(OfflineNetwork&)> arrange;
  std::string unit;
  const char* warning;  // empty: refused without a word
};
void PrintTo(const Refusal& r, std::ostream* os) {
  *os << r.reason;
}

class Refusals : public OfflineNetwork, public testing::WithParamInterface<Refusal> {};

// Initialization is left to arrange, so that the "before initialize" case can omit it.
TEST_P(Refusals, AreNotServedAndFireNoEvent) {
  const Refusal& r = GetParam();
  r.arrange(*this);
  auto v = banner(r.unit);
  v->loadAd({});
  auto i = interstitial(r.unit);
  i->loadAd({});
  // Five times the latency, so an answer that was merely late would be noticed.
  t.seconds(0.5f);
  EXPECT_TRUE(who.heard.empty());
  EXPECT_FALSE(i->isLoaded());
  EXPECT_TRUE(onScreen().empty());
  if (*r.warning) {
    ASSERT_FALSE(log.lines().empty());
    // Only the first line is compared, since the banner and the interstitial are both given the
    // refused unit and more lines may follow.
    EXPECT_THAT(log.lines()[0].text, testing::HasSubstr(r.warning));
  } else {
    EXPECT_TRUE(log.lines().empty());
  }
}

void init(OfflineNetwork& f) {
  f.ads.display().initialize(kApp);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refusals,
    testing::Values(
        Refusal{"before initialize", [](OfflineNetwork&) {}, kUnit, "before initialize"},
        Refusal{"offline when the answer comes",
                [](OfflineNetwork& f) {
                  init(f);
                  // The connection goes only after initialize, so what fails here is the load
                  // itself, and it fails without a warning.
                  f.t.device().overrideNetwork(NetworkReachability::NotReachable);
                },
                kUnit, ""},
        Refusal{"fill switched off",
                [](OfflineNetwork& f) {
                  init(f);
                  f.ads.setFill(false);
                },
                kUnit, ""},
        Refusal{"a malformed unit", init, "zelo-pub-123/45", "is not an ad unit identifier"},
        Refusal{"another publisher's unit", init, "zelo-pub-1111222233334444/2174960385",
                "belongs to another publisher"}),
    [](const testing::TestParamInfo<Refusal>& i) {
      std::string name;
      // The same rule as for the other suites' names: "another publisher's unit" becomes
      // "another_publisher_s_unit".
      for (const char* p = i.param.reason; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

TEST_F(OfflineNetwork, FillCanBeSwitchedPerPlaceAndTestUnitsServeMarkedTestAds) {
  ads.display().initialize(kApp);
  ads.setFill(kTopLeft, false);
  auto off = banner();
  off->loadAd({});
  // The other place is still served while kTopLeft is off, which shows that the switch is per
  // place. The unit is a test unit, so its creative has to carry the test mark.
  auto test = banner(engine::adids::kZeloTestBannerUnit, kRightRect);
  test->loadAd({});
  t.seconds(0.2f);
  ASSERT_THAT(onScreen(), ElementsAre(kRightRect));
  EXPECT_TRUE(ads.screen().shownBanners()[0].creative.test);
  ads.setFill(true);  // forgets the per-place switch
  EXPECT_TRUE(ads.fills(kTopLeft));
}

TEST_F(OfflineNetwork, ALaterLoadReplacesAnEarlierOneAndADestroyedViewIsGoneForGood) {
  ads.display().initialize(kApp);
  auto v = banner();
  v->loadAd({});
  t.frames(1, 0.05f);
  // The first request would be due at 0.1 seconds and this one, made at 0.05, at 0.15. The 0.05
  // steps below pass both moments, so a single "loaded" proves that the first was dropped.
  v->loadAd({});
  t.seconds(0.3f, 0.05f);
  EXPECT_THAT(who.heard, ElementsAre("loaded")) << "one answer, to the later request";

  auto gone = banner(kUnit, kRightRect);
  gone->loadAd({});
  gone->destroy();
  // Calling show on a destroyed view must neither fail nor bring its ad back, and the load pending
  // at destroy must fire no event.
  gone->show();
  t.seconds(0.3f);
  EXPECT_THAT(who.heard, ElementsAre("loaded"));
  EXPECT_THAT(onScreen(), ElementsAre(kTopLeft));
  v->destroy();
  EXPECT_TRUE(onScreen().empty());
  EXPECT_FALSE(ads.screen().tap(kTopLeft));
}

TEST_F(OfflineNetwork, AnInterstitialCoversTheScreenOnceAndSuspendsTheGameUntilClosed) {
  ads.display().initialize(kApp);
  auto i = interstitial();
  // Showing too early does nothing, and it is not remembered either: after the load a second show
  // is needed.
  i->show();
  EXPECT_FALSE(ads.screen().fullScreen()) << "nothing to show before it has loaded";
  i->loadAd({});
  t.seconds(0.2f);
  ASSERT_TRUE(i->isLoaded());
  i->show();
  ASSERT_TRUE(ads.screen().fullScreen());
  EXPECT_TRUE(ads.screen().fullScreen()->place == AdPlace::interstitial());
  EXPECT_TRUE(t.world().suspended());
  EXPECT_FALSE(i->isLoaded()) << "a loaded ad is shown once";
  double clock = t.world().time().clock();
  t.frames(10);
  // Exact comparison of doubles is right here, because the clock must not have been advanced at
  // all.
  EXPECT_EQ(t.world().time().clock(), clock) << "no game time passes under the ad";

  // Closing lifts the suspension within the call, while the event is left for the next frame. The
  // result tells whether there was an ad to close, so the second close below returns false.
  EXPECT_TRUE(ads.screen().closeFullScreen());
  EXPECT_FALSE(t.world().suspended());
  EXPECT_FALSE(ads.screen().fullScreen());
  EXPECT_THAT(who.heard, ElementsAre("loaded")) << "closed arrives in the next frame";
  t.frames(1);
  EXPECT_THAT(who.heard, ElementsAre("loaded", "closed"));
  EXPECT_FALSE(ads.screen().closeFullScreen());
}

TEST_F(OfflineNetwork,
       TappingTheInterstitialOpensTheAdvertiserAndReportsLeavingAfterTheGameResumes) {
  ads.display().initialize(kApp);
  auto i = interstitial();
  i->loadAd({});
  t.seconds(0.2f);
  i->show();
  EXPECT_FALSE(ads.screen().tap(kTopLeft)) << "the banners are covered";
  ASSERT_TRUE(ads.screen().tap(AdPlace::interstitial()));
  ASSERT_EQ(t.device().openedUrls().size(), 1u);
  // rfind with position 0 can match only at the start, so a result of 0 means the address begins
  // with this prefix.
  EXPECT_EQ(t.device().openedUrls()[0].rfind("https://", 0), 0u);
  EXPECT_TRUE(ads.screen().fullScreen()) << "the ad stays up until closed";
  t.frames(3);
  EXPECT_THAT(who.heard, ElementsAre("loaded")) << "no component runs while suspended";
  ads.screen().closeFullScreen();
  t.frames(1);
  // Both events waited out the suspension and arrive in one frame, the tap before the close, in
  // the order they happened.
  EXPECT_THAT(who.heard, ElementsAre("loaded", "left", "closed"));
}

TEST_F(OfflineNetwork, TappingABannerOpensTheAdvertiserAndReportsLeaving) {
  ads.display().initialize(kApp);
  auto v = banner();
  v->loadAd({});
  // A refused tap must open nothing either: the count of opened addresses below is 1 after both
  // taps.
  EXPECT_FALSE(ads.screen().tap(kTopLeft)) << "no ad yet";
  t.seconds(0.2f);
  ASSERT_TRUE(ads.screen().tap(kTopLeft));
  EXPECT_EQ(t.device().openedUrls().size(), 1u);
  t.frames(1);
  EXPECT_THAT(who.heard, ElementsAre("loaded", "left"));
  EXPECT_FALSE(t.world().suspended()) << "a banner tap does not stop the game";
}

TEST_F(OfflineNetwork, AFailingHandlerIsReportedAndTheOthersStillHearTheirEvents) {
  ads.display().initialize(kApp);
  auto v = ads.display().createBannerView(kUnit, AdSize::Banner, AdCorner::TopLeft);
  // This listener throws. The exception must end in the log and not in the frame loop, and the
  // second banner, answered in the same stretch of time, must still be heard.
  v->onAdLoaded.add(Handler::of(who, "boom", &Listener::boom));
  v->loadAd({});
  auto w = banner(kUnit, kRightRect);
  w->loadAd({});
  t.seconds(0.2f);
  EXPECT_THAT(who.heard, ElementsAre("loaded"));
  EXPECT_TRUE(log.contains("An ad event handler failed: listener broke"));
}

TEST_F(OfflineNetwork, EventsDueAfterAHandlerPutsAFullScreenAdUpWaitUntilItCloses) {
  ads.display().initialize(kApp);
  auto i = interstitial();
  i->loadAd({});
  t.seconds(0.2f);
  // Drops the interstitial's own "loaded", so that the list below holds just the two banners'
  // answers and the close.
  who.heard.clear();
  auto first = banner();
  who.onLoaded = [&] {
    who.onLoaded = nullptr;
    i->show();
  };
  // Both banners are requested at the same moment and fall due together. The first answer's
  // handler puts the interstitial up, which has to hold back the second.
  first->loadAd({});
  auto second = banner(kUnit, kRightRect);
  second->loadAd({});
  t.seconds(0.2f);
  EXPECT_THAT(who.heard, ElementsAre("loaded")) << "the second answer waits under the ad";
  ads.screen().closeFullScreen();
  t.frames(1);
  // The second banner's answer was already due when the ad was closed, so it comes before
  // "closed".
  EXPECT_THAT(who.heard, ElementsAre("loaded", "loaded", "closed")) << "in the order they arose";
}

TEST_F(OfflineNetwork, TheVideoPlacementIsReadyOnlyWhenInitializedFilledAndOnline) {
  EXPECT_FALSE(ads.video().isReady("video"));
  // The second argument turns on test mode, which later marks the creative as a test. The SDK
  // counts as initialized at once, but its placement is ready only after the latency.
  ads.video().initialize("4816302", true);
  EXPECT_TRUE(ads.video().isInitialized());
  EXPECT_TRUE(ads.videoTestMode());
  EXPECT_FALSE(ads.video().isReady("video")) << "fetching its first video";
  t.seconds(0.2f);
  EXPECT_TRUE(ads.video().isReady("video"));
  EXPECT_FALSE(ads.video().isReady("rewarded")) << "not a placement of this game";
  ads.setVideoFill(false);
  EXPECT_FALSE(ads.video().isReady("video"));
  // Switching fill off hides the fetched video without discarding it: after switching back on and
  // reconnecting, it can be shown with no further wait.
  ads.setVideoFill(true);
  t.device().overrideNetwork(NetworkReachability::NotReachable);
  EXPECT_FALSE(ads.video().isReady("video"));
  t.device().overrideNetwork(NetworkReachability::ViaCarrier);

  ads.video().show("video");
  ASSERT_TRUE(ads.screen().fullScreen());
  EXPECT_TRUE(ads.screen().fullScreen()->place == AdPlace::video());
  EXPECT_TRUE(ads.screen().fullScreen()->creative.test);
  EXPECT_TRUE(t.world().suspended());
  ads.screen().closeFullScreen();
  // Each video is shown once, and fetching the next takes the latency again.
  EXPECT_FALSE(ads.video().isReady("video")) << "the next video is fetched after a close";
  t.seconds(0.2f);
  EXPECT_TRUE(ads.video().isReady("video"));
}

TEST_F(OfflineNetwork, TheVideoSdkStaysUninitializedUnsupportedOrWithAMalformedGameId) {
  // Five digits where seven are needed. A bad game identifier is logged and ignored, whereas a bad
  // app identifier makes the display network's initialize throw.
  ads.video().initialize("48163", false);
  EXPECT_FALSE(ads.video().isInitialized());
  EXPECT_TRUE(
      log.contains("Vantro Ads: \"48163\" is not a game identifier (7 digits); not "
                   "initialized"));
  ads.setVideoSupported(false);
  EXPECT_FALSE(ads.video().isSupported());
  // The identifier is well formed this time, so only the missing support can keep the SDK
  // uninitialized.
  ads.video().initialize("4816302", false);
  EXPECT_FALSE(ads.video().isInitialized());
}

TEST_F(OfflineNetwork, AMalformedAppIdFailsInitialize) {
  EXPECT_THROW(ads.display().initialize("zelo-app-5310298746021835"), std::invalid_argument);
  EXPECT_FALSE(ads.displayInitialized());
  // The failed attempt must leave nothing behind that blocks a later valid one.
  ads.display().initialize(kApp);
  EXPECT_TRUE(ads.displayInitialized());
}

TEST_F(OfflineNetwork, EveryCallIsRecordedInOrderWithItsPlaceAndArgument) {
  ads.display().initialize(kApp);
  auto v = banner();
  engine::AdRequest targeted;
  targeted.keywords = {"cars"};
  v->loadAd(targeted);
  v->hide();
  ads.video().isReady("video");
  std::vector<std::string> seen;
  // Each call is flattened to verb, place kind, argument and a mark for a request that is not
  // empty. Hiding has no argument and gives "hide@0 " with its trailing space; initialize has no
  // place and so no "@".
  for (const engine::AdCall& c : ads.takeCalls())
    seen.push_back(c.verb + (c.place ? "@" + std::to_string(static_cast<int>(c.place->kind)) : "") +
                   " " + c.argument + (c.emptyRequest ? "" : " targeted"));
  EXPECT_THAT(seen, ElementsAre(std::string("initialize ") + kApp, std::string("create@0 ") + kUnit,
                                std::string("request@0 ") + kUnit + " targeted", "hide@0 ",
                                "is-ready@2 video"));
  EXPECT_TRUE(ads.takeCalls().empty()) << "taken calls are not returned again";
  // Taking the calls only marks them as seen; the full history of five stays available.
  EXPECT_EQ(ads.calls().size(), 5u);
  EXPECT_EQ(ads.unitAt(kTopLeft), kUnit);
  EXPECT_EQ(ads.latestBanner(kTopLeft), v);
}

}  // namespace
