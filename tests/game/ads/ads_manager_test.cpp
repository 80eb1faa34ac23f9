// The ad manager against the offline ad SDKs: the single instance, initialization online and
// offline, the order of conditions in every show and hide, the shared slots, the interstitial
// chain and its video fallback, the video SDK's start, test mode, and swallowed failures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "engine/ads/ad_ids.h"
#include "engine/ads/ads_console.h"
#include "engine/ads/offline_ads.h"
#include "game/ads/Ads_Manager.h"
#include "support/test_world.h"

using engine::AdCorner;
using engine::AdPlace;
using engine::AdSize;
using engine::NetworkReachability;
using engine::OfflineAds;
using game::Ads_Manager;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

const char* kScene = R"({"objects": [{"prefab": "AdsManager"}]})";
const AdPlace kTopLeft = AdPlace::banner(AdSize::Banner, AdCorner::TopLeft);
const AdPlace kBottomLeft = AdPlace::banner(AdSize::Banner, AdCorner::BottomLeft);
const AdPlace kTopRight = AdPlace::banner(AdSize::Banner, AdCorner::TopRight);
const AdPlace kLeftRect = AdPlace::banner(AdSize::MediumRectangle, AdCorner::BottomLeft);
const AdPlace kRightRect = AdPlace::banner(AdSize::MediumRectangle, AdCorner::BottomRight);

// `with` is pasted in unescaped as the body of the prefab's override object, so it must be valid
// JSON members such as "Ads_Manager.enableTestMode": true.
std::string sceneWith(const std::string& with) {
  return R"({"objects": [{"prefab": "AdsManager", "with": {)" + with + "}}]}";
}

// The calls the manager makes at start when the network is reachable.
const std::vector<std::string> kInitialization = {
    "initialize display",      "is-supported video",        "is-initialized video",
    "initialize video",        "create top-left-banner",    "request top-left-banner",
    "hide top-left-banner",    "create left-rectangle",     "request left-rectangle",
    "hide left-rectangle",     "create right-rectangle",    "request right-rectangle",
    "hide right-rectangle",    "create top-right-banner",   "request top-right-banner",
    "hide top-right-banner",   "create bottom-left-banner", "request bottom-left-banner",
    "hide bottom-left-banner", "create interstitial",       "request interstitial"};

// The operations screens may call, by name, so that each test can call them all.
const char* kOperations[] = {
    "ShowSmallZeloBanner",      "HideSmallZeloBanner",      "ShowSmallZeloBannerBL",
    "HideSmallZeloBannerBL",    "ShowSmallZeloBannerTR",    "HideSmallZeloBannerTR",
    "ShowLargeZeloBanner",      "HideLargeZeloBanner",      "ShowLargeZeloBannerRight",
    "HideLargeZeloBannerRight", "ShowSmallZeloBannerLevel", "HideSmallZeloBannerLevel",
    "ShowInterstitial",         "Show_Vantro_Zelo",         "DestroySmallBanner",
    "DestroyLargeBanner",       "DestroyLargeBannerRight"};

// Common ground for the manager's tests: start() brings the manager up, call() plays the part of a
// screen, loadAds() lets requested ads arrive, and calls(), onScreen() and logLines() report what
// came of it.
struct AdsManagerTest : testing::Test {
  testing_support::TestWorld t;
  // Null until start() looks it up. A test that must configure the SDK before the manager's first
  // requests sets it beforehand.
  OfflineAds* ads = nullptr;
  // Declared after `t` because it is built from that world's log and must be destroyed before it.
  engine::CaptureSink log{t.log()};

  void online(bool on) {
    t.device().overrideNetwork(on ? NetworkReachability::ViaLocalNetwork
                                  : NetworkReachability::NotReachable);
  }
  // Builds a scene carrying the manager and runs its first frame.
  void start(bool network = true, const std::string& scene = kScene) {
    // A pointer set earlier by the test is kept, so the platform it configured is the one
    // inspected later.
    if (!ads) ads = &dynamic_cast<OfflineAds&>(engine::adPlatform(t.world()));
    // The manager's own rules, with the network uncapped as a script's is (the frequency cap
    // has its own tests below).
    ads->setScriptCap({});
    // The network state has to be in place before the scene loads, since the manager decides in
    // its first frame whether to initialize the SDKs.
    online(network);
    t.loadSceneText("adsTest", scene);
    t.frames(1);
  }
  // Valid only once a scene with the manager has been loaded, as it dereferences Instance
  // unchecked.
  Ads_Manager& manager() { return *Ads_Manager::Instance; }
  void call(const char* operation) {
    const engine::OperationInfo* op = t.classes().of<Ads_Manager>().findOperation(operation);
    // A failed assertion here leaves only call(), not the test that called it; it also keeps a
    // misspelt name from being dereferenced as null.
    ASSERT_NE(op, nullptr) << operation;
    op->call(manager());  // as a screen calls it: directly, not through the engine's guard
  }
  // Lets the offline SDK's default latency pass so that outstanding requests are answered. Shows
  // depend on it, because they do nothing until an ad has loaded.
  void loadAds() { t.seconds(OfflineAds::kDefaultLatency); }
  // The SDK calls since the last look, as "verb slot".
  std::vector<std::string> calls() {
    std::vector<std::string> out;
    // Taking the calls empties the record, which is why tests use a bare calls() to discard what
    // came before. A call without a place, such as the SDK's initialization, reads "display".
    for (const engine::AdCall& c : ads->takeCalls())
      out.push_back(c.verb + " " + (c.place ? engine::adSlotName(*c.place) : "display"));
    return out;
  }
  std::vector<std::string> onScreen() {
    std::vector<std::string> out;
    // Banners come first and a full-screen ad last, so expected lists must follow that order.
    for (const auto& b : ads->screen().shownBanners()) out.push_back(engine::adSlotName(b.place));
    if (auto f = ads->screen().fullScreen()) out.push_back(engine::adSlotName(f->place));
    return out;
  }
  int managers() {
    int n = 0;
    t.world().forEachObject(
        [&](engine::GameObject& o) { n += o.findComponent<Ads_Manager>() != nullptr; });
    return n;
  }
  // Unlike calls(), this does not empty the record: each look returns the lines written since the
  // fixture was built.
  std::vector<std::string> logLines() {
    std::vector<std::string> out;
    for (const auto& l : log.lines()) out.push_back(l.text);
    return out;
  }
};

// Reloading the scene brings in a second manager beside the one kept across scenes. The copy must
// go without touching Instance or the SDKs, and the survivor must still know its banner is loaded.
TEST_F(AdsManagerTest, CreationKeepsTheScreenAwakeAndASecondManagerInAReloadedSceneRemovesItself) {
  EXPECT_FALSE(t.device().neverSleep());
  start();
  EXPECT_TRUE(t.device().neverSleep());
  ASSERT_TRUE(Ads_Manager::Instance);
  Ads_Manager* first = &manager();
  EXPECT_TRUE(t.world().keptAcrossScenes(first->gameObject()));
  EXPECT_EQ(calls(), kInitialization);
  loadAds();
  call("ShowSmallZeloBanner");
  EXPECT_THAT(calls(), ElementsAre("show top-left-banner"));

  t.world().loadScene("adsTest");
  t.frames(2);
  EXPECT_EQ(managers(), 1);
  EXPECT_EQ(&manager(), first);
  EXPECT_THAT(calls(), IsEmpty()) << "the copy neither initializes nor requests";
  call("HideSmallZeloBanner");
  call("ShowSmallZeloBanner");
  EXPECT_THAT(calls(), ElementsAre("hide top-left-banner", "show top-left-banner"))
      << "the loaded banner stays loaded";
}

// Time is advanced both before and after the operations, so a request made at start or by one of
// them would have had time to produce an ad.
TEST_F(AdsManagerTest, OfflineForTheWholeRunNoSdkStartsAndEveryOperationDoesNothing) {
  start(false);
  loadAds();
  for (const char* op : kOperations) call(op);
  EXPECT_FALSE(manager().IsInternetConnection());
  loadAds();
  EXPECT_THAT(calls(), IsEmpty());
  EXPECT_FALSE(ads->displayInitialized());
  EXPECT_FALSE(ads->videoInitialized());
  EXPECT_THAT(onScreen(), IsEmpty());
  EXPECT_THAT(logLines(), IsEmpty());
}

TEST_F(AdsManagerTest, OnlineLaterTheFirstShowInitializesAndShowsNothingThenShowsOnceLoaded) {
  start(false);
  online(true);
  // Coming online starts nothing by itself, and neither does a hide, so the record is still empty
  // when the first show arrives.
  call("HideSmallZeloBanner");  // a hide tests its flag first, so it cannot initialize
  EXPECT_THAT(calls(), IsEmpty());
  call("ShowSmallZeloBanner");
  EXPECT_EQ(calls(), kInitialization) << "initializes and requests, shows nothing";
  loadAds();
  EXPECT_THAT(onScreen(), IsEmpty()) << "a banner never appears by itself when its ad arrives";
  call("ShowSmallZeloBanner");
  // A second slot shows without another round of initialization, because the first show requested
  // the ads for all the slots.
  call("ShowSmallZeloBannerTR");
  EXPECT_THAT(onScreen(), ElementsAre("top-left-banner", "top-right-banner"));
  EXPECT_THAT(logLines(), IsEmpty());
}

TEST_F(AdsManagerTest, AShowBeforeTheAdHasLoadedDoesNothingAndAHideOfflineStillHides) {
  start();
  // Discards the initialization calls so that the next check sees only what the show does.
  calls();
  call("ShowSmallZeloBannerBL");
  EXPECT_THAT(calls(), IsEmpty()) << "not loaded yet";
  loadAds();
  call("ShowSmallZeloBannerBL");
  EXPECT_THAT(onScreen(), ElementsAre("bottom-left-banner"));
  online(false);
  call("ShowSmallZeloBanner");
  // The one call listed is the earlier bottom-left show, still in the record because onScreen()
  // does not empty it. The offline top-left show added nothing.
  EXPECT_THAT(calls(), ElementsAre("show bottom-left-banner")) << "no show offline";
  // A hide depends on the loaded flag and not on the network, so a banner already up can be
  // removed after the connection drops.
  call("HideSmallZeloBannerBL");
  EXPECT_THAT(calls(), ElementsAre("hide bottom-left-banner"));
  EXPECT_THAT(onScreen(), IsEmpty());
}

TEST_F(AdsManagerTest, TheRectanglesShareOneLoadedFlag) {
  ads = &dynamic_cast<OfflineAds&>(engine::adPlatform(t.world()));
  // Set before start(), so the right rectangle is already without an ad when the manager's first
  // frame sends its requests.
  ads->setFill(kRightRect, false);
  start();
  loadAds();
  calls();
  // The flag is set by whichever rectangle loads first, so this show passes the manager's check
  // and reaches the SDK although the right view is empty.
  call("ShowLargeZeloBannerRight");
  EXPECT_THAT(calls(), ElementsAre("show right-rectangle")) << "the left one's ad set the flag";
  EXPECT_THAT(onScreen(), IsEmpty()) << "but the right view holds no ad";
  call("ShowLargeZeloBanner");
  EXPECT_THAT(onScreen(), ElementsAre("left-rectangle"));
}

TEST_F(AdsManagerTest, TheBottomLeftAndTopRightBannersLoadOneUnitButKeepTheirOwnFlags) {
  ads = &dynamic_cast<OfflineAds&>(engine::adPlatform(t.world()));
  // Starving only the top-right slot separates the two flags: with a shared one, the top-right
  // show below would reach the SDK as the right rectangle's does.
  ads->setFill(kTopRight, false);
  start();
  const std::string& unit = manager().smalltopright;
  EXPECT_EQ(ads->unitAt(kBottomLeft), unit);
  EXPECT_EQ(ads->unitAt(kTopRight), unit);
  EXPECT_EQ(ads->unitAt(kTopLeft), manager().smalltopleft);
  EXPECT_EQ(ads->unitAt(kLeftRect), manager().largebottomleft);
  EXPECT_EQ(ads->unitAt(kRightRect), manager().largebottomright);
  EXPECT_EQ(ads->unitAt(AdPlace::interstitial()), manager().interstitialID);
  for (const engine::AdCall& c : ads->calls()) {
    // Only requests carry the emptyRequest property under test; creates, hides and the SDK calls
    // are passed over.
    if (c.verb == "request") {
      EXPECT_TRUE(c.emptyRequest) << engine::adSlotName(*c.place);
    }
  }
  loadAds();
  calls();
  call("ShowSmallZeloBannerTR");
  call("ShowSmallZeloBannerBL");
  EXPECT_THAT(calls(), ElementsAre("show bottom-left-banner"));
}

TEST_F(AdsManagerTest, TheLevelBannerIsNeverRequestedAndItsOperationsChangeNothing) {
  start();
  loadAds();
  calls();
  call("ShowSmallZeloBannerLevel");
  call("HideSmallZeloBannerLevel");
  EXPECT_THAT(calls(), IsEmpty());
  // No view was ever created in the bottom-right corner, so there is nothing for the level
  // operations to act on.
  EXPECT_FALSE(ads->latestBanner(AdPlace::banner(AdSize::Banner, AdCorner::BottomRight)));
}

TEST_F(AdsManagerTest, ADestroyedRectangleIsNeverRequestedAgainAndTheOtherIsUnaffected) {
  start();
  loadAds();
  call("ShowLargeZeloBanner");
  call("ShowLargeZeloBannerRight");
  // Clears the two shows, leaving the destroy and the show after it as the only calls in the next
  // check.
  calls();
  call("DestroyLargeBanner");
  call("ShowLargeZeloBanner");
  EXPECT_THAT(calls(), ElementsAre("destroy left-rectangle", "show left-rectangle"))
      << "later shows reach only the destroyed view";
  EXPECT_THAT(onScreen(), ElementsAre("right-rectangle"));
  // The manager outlives the reload, so what it knows of the destroyed rectangle does too, and the
  // new scene must not bring the slot back.
  t.world().loadScene("adsTest");
  t.frames(2);
  call("ShowSmallZeloBanner");  // a show-type call: would request an empty slot
  // Had the destroyed rectangle counted as an empty slot, create and request calls for it would
  // appear here.
  EXPECT_THAT(calls(), ElementsAre("show top-left-banner"));
  call("DestroySmallBanner");
  call("DestroyLargeBannerRight");
  EXPECT_THAT(calls(), ElementsAre("destroy top-left-banner", "destroy right-rectangle"));
  EXPECT_THAT(onScreen(), IsEmpty());
}

// Tapping an ad opens its link and so leaves the app. The view's handlers are removed then, but
// the loaded flag stays, so hide and show still reach the SDK afterwards.
TEST_F(AdsManagerTest, LeavingTheAppThroughABannerDetachesItsHandlersAndKeepsItsFlag) {
  start();
  loadAds();
  call("ShowSmallZeloBanner");
  call("ShowLargeZeloBannerRight");
  ASSERT_TRUE(ads->screen().tap(kTopLeft));
  ASSERT_TRUE(ads->screen().tap(kRightRect));
  t.frames(1);
  auto topLeft = ads->latestBanner(kTopLeft);
  EXPECT_TRUE(topLeft->onAdLoaded.empty());
  EXPECT_TRUE(topLeft->onAdLeavingApplication.empty());
  // The rectangles' shared handler always detaches from the left view, whichever was tapped.
  EXPECT_TRUE(ads->latestBanner(kLeftRect)->onAdLoaded.empty());
  // The right rectangle was the one tapped, yet it keeps its single loaded handler because the
  // shared code detached the left view's.
  EXPECT_EQ(ads->latestBanner(kRightRect)->onAdLoaded.size(), 1u);
  EXPECT_EQ(t.device().openedUrls().size(), 2u);
  calls();
  call("HideSmallZeloBanner");
  call("ShowSmallZeloBanner");
  EXPECT_THAT(calls(), ElementsAre("hide top-left-banner", "show top-left-banner"));
}

TEST_F(AdsManagerTest, ClosingTheInterstitialRequestsTheNextAndLeavingTheAppStopsTheChain) {
  start();
  loadAds();
  calls();
  call("ShowInterstitial");
  EXPECT_THAT(calls(), ElementsAre("is-loaded interstitial", "show interstitial"));
  // The world stands still while a full-screen ad is up, so the ad has to be closed before frames
  // can carry the chain on.
  EXPECT_TRUE(t.world().suspended());
  ads->screen().closeFullScreen();
  t.frames(1);
  // Closing makes a new interstitial object rather than asking the old one again, hence a create
  // before the request.
  EXPECT_THAT(calls(), ElementsAre("create interstitial", "request interstitial"));
  loadAds();

  call("ShowInterstitial");
  calls();
  // The tap leaves the app and detaches the handlers, among them the one that would request the
  // next ad on closing.
  ASSERT_TRUE(ads->screen().tap(AdPlace::interstitial()));
  ads->screen().closeFullScreen();
  t.frames(1);
  loadAds();
  EXPECT_THAT(calls(), IsEmpty()) << "no next interstitial after leaving the app";
  call("Show_Vantro_Zelo");
  EXPECT_THAT(calls(), ElementsAre("is-loaded interstitial", "is-ready video", "show video"))
      << "from now on the full-screen call falls back to the video";
  // One line for each full-screen call: two from ShowInterstitial and one from Show_Vantro_Zelo,
  // whichever ad ended up showing.
  EXPECT_THAT(logLines(), ElementsAre("Vantro Ads i", "Vantro Ads i", "Vantro Ads i"));
}

// One row of the fallback table: which ads can be had, whether the network is up at the moment of
// the call, and what should then be on screen and in the log.
struct FallbackCase {
  const char* reason;
  bool interstitialFill, videoFill, network;
  std::vector<std::string> shown;
  // The line is written before either ad is checked but after the network test, so it is 1 even
  // with nothing to show and 0 offline.
  int infoLines;
};
// Found by GoogleTest by argument-dependent lookup, so a failing case prints its reason instead of
// the struct's raw bytes.
void PrintTo(const FallbackCase& c, std::ostream* os) {
  *os << c.reason;
}

class ShowVantroZelo : public AdsManagerTest, public testing::WithParamInterface<FallbackCase> {};

TEST_P(ShowVantroZelo, ShowsTheInterstitialElseTheVideoElseNothing) {
  const FallbackCase& c = GetParam();
  ads = &dynamic_cast<OfflineAds&>(engine::adPlatform(t.world()));
  ads->setFill(AdPlace::interstitial(), c.interstitialFill);
  ads->setVideoFill(c.videoFill);
  start();
  loadAds();
  // Switched only after the ads have loaded, so in the offline row both are ready and the network
  // alone stops the show.
  online(c.network);
  call("Show_Vantro_Zelo");
  EXPECT_EQ(onScreen(), c.shown);
  EXPECT_EQ(log.count("Vantro Ads i"), c.infoLines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShowVantroZelo,
    testing::Values(FallbackCase{"interstitial loaded", true, true, true, {"interstitial"}, 1},
                    FallbackCase{"only the video ready", false, true, true, {"video"}, 1},
                    FallbackCase{"neither ready still writes its line", false, false, true, {}, 1},
                    FallbackCase{"offline does nothing", true, true, false, {}, 0}),
    [](const testing::TestParamInfo<FallbackCase>& i) {
      std::string name;
      // GoogleTest accepts only letters, digits and underscores in a case name, and names must be
      // unique: "only the video ready" becomes only_the_video_ready. The cast keeps isalnum
      // defined for negative chars.
      for (const char* p = i.param.reason; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

// Three reasons end the video SDK's start early: no game id, already initialized, and an
// unsupported platform. The first comes from the scene, the other two from calling InitVantroAds()
// again in a second world.
TEST_F(AdsManagerTest, InitVantroAdsWritesOneLineForEachReasonItStops) {
  start(true, sceneWith(R"("Ads_Manager.vantroAdID": "")"));
  EXPECT_THAT(logLines(),
              ElementsAre("Failed to initialize Vantro Ads. Game ID is null or empty."));
  EXPECT_FALSE(ads->videoInitialized());
  loadAds();
  call("ShowSmallZeloBanner");
  call("ShowInterstitial");
  EXPECT_THAT(onScreen(), ElementsAre("top-left-banner", "interstitial"))
      << "banners and the interstitial still work";
  // Still one line after two shows, so showing ads does not retry the video SDK's start.
  EXPECT_EQ(log.count("Failed to initialize Vantro Ads. Game ID is null or empty."), 1);

  // Loading the scene in this second world makes Instance its manager, so the direct calls below
  // act on `other` and write to its log, not the fixture's.
  testing_support::TestWorld other;
  engine::CaptureSink otherLog(other.log());
  auto& otherAds = dynamic_cast<OfflineAds&>(engine::adPlatform(other.world()));
  // A carrier connection counts as reachable too, as the initialized video SDK shows.
  other.device().overrideNetwork(NetworkReachability::ViaCarrier);
  other.loadSceneText("adsTest", kScene);
  other.frames(1);
  EXPECT_TRUE(otherAds.videoInitialized());
  Ads_Manager::Instance->InitVantroAds();
  // The SDK is already initialized at this point, yet the next line is about the platform, because
  // support is checked before the initialized state.
  otherAds.setVideoSupported(false);
  Ads_Manager::Instance->InitVantroAds();
  ASSERT_EQ(otherLog.lines().size(), 2u);
  EXPECT_EQ(otherLog.lines()[0].text, "Vantro Ads is already initialized.");
  EXPECT_EQ(otherLog.lines()[0].level, engine::LogLevel::Info);
  EXPECT_EQ(otherLog.lines()[1].text, "Unable to initialize Vantro Ads. Platform not supported.");
  EXPECT_EQ(otherLog.lines()[1].level, engine::LogLevel::Warning);
}

// Test mode swaps the interstitial and level banner units for the test ones and passes the mode on
// to the video SDK.
TEST_F(AdsManagerTest, TestModeServesTheTestInterstitialAndStartsTheVideoSdkInTestMode) {
  start(true, sceneWith(R"("Ads_Manager.enableTestMode": true)"));
  EXPECT_EQ(ads->unitAt(AdPlace::interstitial()), engine::adids::kZeloTestInterstitialUnit);
  EXPECT_EQ(manager().levelBannerID, engine::adids::kZeloTestBannerUnit);
  EXPECT_FALSE(engine::adids::isZeloTestUnit(ads->unitAt(kTopLeft)))
      << "the five requested banners keep their configured units";
  EXPECT_EQ(ads->unitAt(kTopLeft), manager().smalltopleft);
  EXPECT_TRUE(ads->videoTestMode());
  loadAds();
  call("ShowInterstitial");
  ASSERT_TRUE(ads->screen().fullScreen());
  EXPECT_TRUE(ads->screen().fullScreen()->creative.test);
}

TEST_F(AdsManagerTest, WithTestModeOffTheVideoSdkStartsInItsNormalMode) {
  start();
  EXPECT_TRUE(ads->videoInitialized());
  EXPECT_FALSE(ads->videoTestMode());
  EXPECT_EQ(manager().levelBannerID, "");
}

// Forwards to the offline display SDK, except the calls named in `failing`, which throw.
class FaultyDisplay : public engine::DisplayAds {
 public:
  // Holds only a reference, so the real SDK must outlive this wrapper.
  explicit FaultyDisplay(engine::DisplayAds& real) : real_(real) {}
  std::set<std::string> failing;  // "initialize", "create SLOT"

  void initialize(const std::string& appId) override {
    // Checked before forwarding, so a failing call never reaches the offline SDK and leaves no
    // trace in calls().
    check("initialize");
    real_.initialize(appId);
  }
  std::shared_ptr<engine::BannerView> createBannerView(const std::string& unitId, AdSize size,
                                                       AdCorner corner) override {
    check("create " + engine::adSlotName(AdPlace::banner(size, corner)));
    return real_.createBannerView(unitId, size, corner);
  }
  std::shared_ptr<engine::InterstitialAd> createInterstitial(const std::string& unitId) override {
    check("create interstitial");
    return real_.createInterstitial(unitId);
  }

 private:
  void check(const std::string& what) {
    // The names must match exactly, with the slot written as adSlotName() gives it, as in "create
    // left-rectangle"; an unknown name simply never fails.
    if (failing.count(what)) throw std::runtime_error("the SDK failed: " + what);
  }
  engine::DisplayAds& real_;
};

class FaultyAds : public OfflineAds {
 public:
  using OfflineAds::OfflineAds;
  // The qualified call reaches the base's display. The override below would hand back `faulty`
  // itself while it is still being built.
  FaultyDisplay faulty{OfflineAds::display()};
  engine::DisplayAds& display() override { return faulty; }
};

// The publisher settings of the real manager: none in the first 180 s after a new install, then
// at most one full-screen ad per 120 s; a capped ad is declined as an unfilled one and logged.
struct CappedAds : AdsManagerTest {
  // Does what start() does but leaves out setScriptCap({}), so the publisher's frequency cap stays
  // in force. It also waits for the ads, so that a missing one can be put down to the cap.
  void startCapped() {
    ads = &dynamic_cast<OfflineAds&>(engine::adPlatform(t.world()));
    online(true);
    t.loadSceneText("adsTest", kScene);
    t.frames(1);
    loadAds();
  }
  void showFullScreen() {
    call("Show_Vantro_Zelo");
    t.frames(1);
  }
  bool fullScreenUp() { return ads->screen().fullScreen().has_value(); }
  void closeFullScreen() {
    ASSERT_TRUE(ads->screen().closeFullScreen());
    t.frames(1);
    loadAds();  // the next interstitial
  }
};

// The quiet start ends after 180 s and the first ad shows. At 60 s after it the gap of 120 s still
// holds; another 61 s makes at least 121, and the next one shows.
TEST_F(CappedAds, ANewInstallSeesNoneForThreeMinutesThenAtMostOneEveryTwo) {
  startCapped();
  showFullScreen();
  EXPECT_FALSE(fullScreenUp()) << "the first minutes of a new install";
  EXPECT_EQ(log.count("Offline ads: interstitial declined by the frequency cap (none in the first 180 s)"), 1);
  // The stored mark is what lets a later run know that it is not a new install; the next test sets
  // it by hand.
  EXPECT_EQ(t.world().prefs().getInt("adsInstalled"), 1);

  t.seconds(180, 0.5f);
  showFullScreen();
  ASSERT_TRUE(fullScreenUp());
  closeFullScreen();
  t.seconds(60, 0.5f);
  showFullScreen();
  EXPECT_FALSE(fullScreenUp()) << "a minute after the last one";
  EXPECT_GE(log.count("Offline ads: video declined by the frequency cap (one per 120 s, the last 60 s ago)"), 1)
      << "the video fallback is declined too";
  t.seconds(61, 0.5f);
  showFullScreen();
  EXPECT_TRUE(fullScreenUp()) << "two minutes on";
}

TEST_F(CappedAds, ALaterRunHasNoQuietStartAndAScriptCanSetOrLiftTheCap) {
  // Must be set before the scene loads, so that this run starts as a later one with no quiet
  // start.
  t.world().prefs().setInt("adsInstalled", 1);
  startCapped();
  showFullScreen();
  ASSERT_TRUE(fullScreenUp()) << "not a new install";
  closeFullScreen();
  ads->setScriptCap({});  // as `ads cap off`
  showFullScreen();
  EXPECT_TRUE(fullScreenUp()) << "uncapped";
  closeFullScreen();
  // The first number is the gap in seconds and the second the quiet start. An ad was shown moments
  // ago, so the next is declined until 31 s have passed.
  ads->setScriptCap({30, 0});  // as `ads cap 30`
  showFullScreen();
  EXPECT_FALSE(fullScreenUp());
  t.seconds(31, 0.5f);
  showFullScreen();
  EXPECT_TRUE(fullScreenUp());
}

TEST(CappedAdsConsole, AScriptStartsUncappedAndSetsTheCapInSeconds) {
  auto r = testing_support::runScript(
      "ads cap 45\nads cap off\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // A word and a negative number are both refused with status 2, and the message names the setting
  // at fault.
  r = testing_support::runScript("ads cap soon\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("the full-screen cap"), std::string::npos) << r.err;
  r = testing_support::runScript("ads cap -5\n");
  EXPECT_EQ(r.status, 2);
}

struct FailingAdsTest : AdsManagerTest {
  // Added to the world before any scene loads, so the manager finds this platform at its start.
  // The base fixture, and with it `t`, is already built when this member is initialized.
  FaultyAds& faulty = t.world().addSystem(std::make_unique<FaultyAds>(t.world()));
  FailingAdsTest() { ads = &faulty; }
};

TEST_F(FailingAdsTest, AFailedRequestIsDroppedAndTheNextStillRuns) {
  faulty.faulty.failing = {"create left-rectangle"};
  start();
  std::vector<std::string> expected = kInitialization;
  // Takes out three entries, the left rectangle's create, request and hide, since a failed create
  // drops the whole request. The order of the others must not change.
  std::erase_if(expected, [](const std::string& c) { return c.ends_with(" left-rectangle"); });
  EXPECT_EQ(calls(), expected);
  EXPECT_EQ(t.world().swallowedFailures(), 1);
  EXPECT_THAT(logLines(), IsEmpty()) << "dropped without a diagnostic line";
  loadAds();
  call("ShowLargeZeloBanner");
  call("ShowLargeZeloBannerRight");
  EXPECT_THAT(onScreen(), ElementsAre("right-rectangle"));
}

TEST_F(FailingAdsTest, WithNoInterstitialObjectTheFullScreenCallsEndAfterTheirLine) {
  faulty.faulty.failing = {"create interstitial"};
  start();
  loadAds();
  calls();
  // Without an interstitial object the call ends on a swallowed failure just after its line,
  // before even an is-loaded query is recorded.
  call("ShowInterstitial");
  call("Show_Vantro_Zelo");
  EXPECT_THAT(calls(), IsEmpty()) << "the video fallback is not tried";
  EXPECT_EQ(log.count("Vantro Ads i"), 2);
  EXPECT_THAT(onScreen(), IsEmpty());
}

// The failed attempt still counts as done: the shows among the operations would otherwise start
// the SDKs again, as they do when the network comes up late.
TEST_F(FailingAdsTest, AFailedSdkInitializationSkipsTheRestAndIsNotTriedAgain) {
  faulty.faulty.failing = {"initialize"};
  start();
  EXPECT_THAT(calls(), IsEmpty());
  for (const char* op : kOperations) call(op);
  loadAds();
  EXPECT_THAT(calls(), IsEmpty());
  EXPECT_FALSE(ads->videoInitialized()) << "the video SDK start is skipped too";
  EXPECT_GE(t.world().swallowedFailures(), 1);
}

TEST_F(AdsManagerTest, AMalformedAppIdFromTheSceneFailsInitializationQuietly) {
  start(true, sceneWith(R"("Ads_Manager.appID": "zelo-pub-12~34")"));
  // Here the offline SDK itself rejects the id, so its initialize call is on record, and the steps
  // after it are skipped.
  EXPECT_THAT(calls(), ElementsAre("initialize display"));
  EXPECT_THAT(logLines(), IsEmpty());
}

// A device whose reachability query fails.
class BrokenNetworkDevice : public engine::HeadlessDevice {
 public:
  using HeadlessDevice::HeadlessDevice;
  engine::NetworkReachability networkReachability() override {
    throw std::runtime_error("no network service");
  }
};

TEST(AdsManagerNetwork, AFailingReachabilityQueryCountsAsReachable) {
  testing_support::TestWorld t;
  // Installed before the scene loads, so the manager's very first network check already meets the
  // failing query.
  t.world().setDevice(std::make_unique<BrokenNetworkDevice>(t.log()));
  t.loadSceneText("adsTest", kScene);
  t.frames(1);
  EXPECT_TRUE(Ads_Manager::Instance->IsInternetConnection());
  auto& ads = dynamic_cast<OfflineAds&>(engine::adPlatform(t.world()));
  EXPECT_TRUE(ads.displayInitialized()) << "initialized at start";
}

TEST(AdsManagerConfiguration, ThePrefabsIdentifiersHaveTheNetworksFormsAndOnePublisher) {
  testing_support::TestWorld t;
  // No frame has run yet, so the fields are read as the prefab gives them.
  t.loadSceneText("adsTest", kScene);
  Ads_Manager& m = *Ads_Manager::Instance;
  using namespace engine::adids;
  EXPECT_TRUE(isZeloAppId(m.appID)) << m.appID;
  for (const std::string* unit : {&m.smalltopleft, &m.smalltopright, &m.largebottomleft,
                                  &m.largebottomright, &m.interstitialID}) {
    EXPECT_TRUE(isZeloUnitId(*unit)) << *unit;
    EXPECT_FALSE(isZeloTestUnit(*unit)) << *unit;
    // Compares the publisher part of each unit with the app id's, so a unit copied in from another
    // account fails here.
    EXPECT_EQ(zeloPublisher(*unit), zeloPublisher(m.appID)) << *unit;
  }
  EXPECT_TRUE(isVantroGameId(m.vantroAdID)) << m.vantroAdID;
  EXPECT_FALSE(m.enableTestMode);
}

}  // namespace
