/*
 * Keeps one ad manager alive across scenes and drives the banners, the interstitial and the video
 * ads through it. Initialization happens once per run, at start when online or else on the first
 * show call made online, and requests the banner slots, hidden, along with an interstitial. Load
 * events raise a flag per slot, with one flag for both rectangles, and the show and hide
 * operations test that flag before touching the view. Steps that may fail run inside guard, so
 * that one failing request does not keep the next from being tried.
 */
#include "game/ads/Ads_Manager.h"

#include <stdexcept>

#include "engine/ads/ad_ids.h"
#include "engine/ads/ad_platform.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace game {

using engine::AdCorner;
using engine::AdSize;
using engine::BannerView;
using engine::Handler;

// The manager in charge, which awake compares itself with to tell whether it is a duplicate.
engine::Ref<Ads_Manager> Ads_Manager::Instance;

// The two rectangles share their handlers.
const Ads_Manager::BannerHandlers Ads_Manager::kTopLeftHandlers{
    "HandleAdLoaded", &Ads_Manager::HandleAdLoaded, "HandleAdLeftApplication",
    &Ads_Manager::HandleAdLeftApplication};
// Each set holds the loaded handler's name and function, then those of the handler for leaving the
// application. requestSlot and unsubscribe must be given the same set for a view, because removal
// builds its Handler afresh from these values.
const Ads_Manager::BannerHandlers Ads_Manager::kRectangleHandlers{
    "HandleLargeBannerAdLoaded", &Ads_Manager::HandleLargeBannerAdLoaded,
    "HandleLargeBannerAdLeftApplication", &Ads_Manager::HandleLargeBannerAdLeftApplication};
// Despite "Large" in the names, this set serves a slot requested at AdSize::Banner, the one whose
// flag is LargeTLOnceLoaded.
const Ads_Manager::BannerHandlers Ads_Manager::kTopRightHandlers{
    "HandleLargeBannerAdLoadedTL", &Ads_Manager::HandleLargeBannerAdLoadedTL,
    "HandleLargeBannerAdLeftApplicationTL", &Ads_Manager::HandleLargeBannerAdLeftApplicationTL};
const Ads_Manager::BannerHandlers Ads_Manager::kBottomLeftHandlers{
    "HandleSmallBannerAdLoadedBL", &Ads_Manager::HandleSmallBannerAdLoadedBL,
    "HandleSmallBannerAdLeftApplicationBL", &Ads_Manager::HandleSmallBannerAdLeftApplicationBL};
const Ads_Manager::BannerHandlers Ads_Manager::kLevelHandlers{
    "HandleLargeBannerAdLoadedLevel", &Ads_Manager::HandleLargeBannerAdLoadedLevel,
    "HandleLargeBannerAdLeftApplicationLevel",
    &Ads_Manager::HandleLargeBannerAdLeftApplicationLevel};

namespace {

// Readiness is asked and the video shown under this same placement name.
constexpr const char* kVideoPlacement = "video";

// An empty view or interstitial fails the step that uses it, as a dead reference would.
template <typename T>
T& held(const std::shared_ptr<T>& p, const char* field) {
  // The text says what was empty, as in "interstitial holds no object". The exception abandons the
  // rest of the caller's guarded step, so whatever must happen regardless has to come before the
  // call or outside that guard.
  if (!p) throw std::runtime_error(std::string(field) + " holds no object");
  return *p;
}

}  // namespace

// Written 1 on the first run: a run that finds it unset is the first after an install.
constexpr const char* kInstalledKey = "adsInstalled";

// --- Lifecycle ---

void Ads_Manager::awake() {
  // Comes before the duplicate test, so it also runs for a manager that is about to destroy
  // itself.
  world().device().setNeverSleep(true);
  // An earlier manager counts only while it is alive and not being destroyed; otherwise this one
  // takes its place.
  if (Ads_Manager* first = Instance.get(); first && first != this && !first->destroying()) {
    world().destroy(gameObject());
    return;
  }
  Instance = this;
  world().keepAcrossScenes(gameObject());
}

// Only the surviving manager gets here: a duplicate destroyed itself on creation.
void Ads_Manager::start() {
  // The cap is set before InitializeAds below can request anything. It has its own guard, so a
  // failure in reading or writing the preferences does not stop the ads from being set up.
  guard("publisher cap", [&] {
    // Without a quiet start there is nothing to remember about the install.
    const bool newInstall =
        installQuietSeconds > 0 && world().prefs().getInt(kInstalledKey) != 1;
    // With installQuietSeconds at 60, the first run finds no 1 stored, writes it and passes 60 to
    // the cap; the next run reads the 1 and passes 0. With installQuietSeconds at 0 the key is
    // neither read nor written.
    if (newInstall) world().prefs().setInt(kInstalledKey, 1);
    ads().setPublisherCap({fullScreenMinInterval, newInstall ? installQuietSeconds : 0.0f});
  });
  // Has to precede InitializeAds, whose interstitial request reads interstitialID.
  if (enableTestMode) {
    levelBannerID = engine::adids::kZeloTestBannerUnit;
    interstitialID = engine::adids::kZeloTestInterstitialUnit;
  }
  // Lowered before initialization, as the load events of the requests made there raise them again.
  SmallBannerOnceLoaded = false;
  SmallBannerBLOnceLoaded = false;
  LargeTLOnceLoaded = false;
  LargeBannerOnceLoaded = false;
  levelBannerOnceLaded = false;
  if (IsInternetConnection())
    InitializeAds();
  else
    isAdInitialized = false;  // the first show-type call made online initializes
}

// --- Initialization ---

bool Ads_Manager::IsInternetConnection() {
  bool reachable = true;  // a query that fails counts as reachable
  guard("IsInternetConnection", [&] {
    // Every answer but NotReachable counts as online.
    reachable = world().device().networkReachability() != engine::NetworkReachability::NotReachable;
  });
  return reachable;
}

// False also on the call that performs the initialization, so that call shows nothing: its ads
// have only just been requested. After an offline launch, the first ShowInterstitial made online
// sets everything up, and a later one shows the ad if it has loaded by then.
bool Ads_Manager::CheckInitialization() {
  if (isAdInitialized) return true;
  InitializeAds();
  return false;
}

void Ads_Manager::InitializeAds() {
  // Set first: initialization is tried once per run, even when it fails.
  isAdInitialized = true;
  // When the display fails to initialize, neither the video ads nor any request is tried. The flag
  // above stays true, so later show calls do not try again; the banner ones then stop at their
  // loaded flags, which no load event has raised.
  if (!guard("InitializeAds", [&] { ads().display().initialize(appID); })) return;
  InitVantroAds();
  // Each request has its own guard: a slot that fails stays without an ad while the ones after it
  // are still requested.
  guard("RequestBanner", [&] { RequestBanner(); });
  guard("RequestLargeBanner", [&] { RequestLargeBanner(); });
  guard("RequestLargeBannerRight", [&] { RequestLargeBannerRight(); });
  guard("RequestLargeBannerTL", [&] { RequestLargeBannerTL(); });
  guard("RequestSmallBannerBL", [&] { RequestSmallBannerBL(); });
  guard("RequestInterstitial", [&] { RequestInterstitial(); });
}

// Also registered as an operation, so it can be called apart from InitializeAds. The tests go from
// configuration to platform to state, and each logs why nothing was done.
void Ads_Manager::InitVantroAds() {
  guard("InitVantroAds", [&] {
    if (vantroAdID.empty()) {
      world().log().error("Failed to initialize Vantro Ads. Game ID is null or empty.");
      return;
    }
    engine::VideoAds& video = ads().video();
    if (!video.isSupported()) {
      world().log().warning("Unable to initialize Vantro Ads. Platform not supported.");
      return;
    }
    // Makes a repeated call harmless: the video ads are not initialized a second time.
    if (video.isInitialized()) {
      world().log().info("Vantro Ads is already initialized.");
      return;
    }
    video.initialize(vantroAdID, enableTestMode);
  });
}

// Banners and interstitials both load with this request, so an option set here would apply to all
// of them.
engine::AdRequest Ads_Manager::CreateAdRequest() {
  return {};
}

engine::AdPlatform& Ads_Manager::ads() {
  return engine::adPlatform(world());
}

// --- Requests ---

void Ads_Manager::requestSlot(std::shared_ptr<BannerView>& view, const std::string& unitId,
                              AdSize size, AdCorner corner, const BannerHandlers& h) {
  // A filled slot is left as it is, so a repeated request neither replaces the view nor adds its
  // handlers twice.
  if (view) return;
  view = ads().display().createBannerView(unitId, size, corner);
  BannerView& v = held(view, "the new banner view");
  // Subscribed before loadAd, so that even a load that completes at once finds its handlers in
  // place.
  v.onAdLoaded.add(Handler::of(*this, h.loadedName, h.loaded));
  v.onAdLeavingApplication.add(Handler::of(*this, h.leftName, h.left));
  v.loadAd(CreateAdRequest());
  // A requested banner appears only through its show operation.
  v.hide();
}

// This and the request methods below tie a slot together: the field for its view, its unit id,
// size, corner and handler set. The flag its show operation tests must be the one that handler set
// raises.
void Ads_Manager::RequestBanner() {
  requestSlot(smallbannerView, smalltopleft, AdSize::Banner, bannerSmallPosition, kTopLeftHandlers);
}
void Ads_Manager::RequestLargeBanner() {
  requestSlot(largebannerView, largebottomleft, AdSize::MediumRectangle, bannerLargePosition,
              kRectangleHandlers);
}
void Ads_Manager::RequestLargeBannerRight() {
  requestSlot(largebannerViewRight, largebottomright, AdSize::MediumRectangle,
              bannerLargePositionRight, kRectangleHandlers);
}
void Ads_Manager::RequestLargeBannerTL() {
  requestSlot(largebannerViewTL, smalltopright, AdSize::Banner, bannerLargePositionTL,
              kTopRightHandlers);
}
void Ads_Manager::RequestSmallBannerBL() {
  requestSlot(smallbannerViewBL, smalltopright, AdSize::Banner, bannerSmallPositionBL,
              kBottomLeftHandlers);
}
// Kept with its slot's configuration, but nothing requests the level banner during a run.
void Ads_Manager::RequestLevelBanner() {
  requestSlot(levelBannerView, levelBannerID, AdSize::Banner, levelBannerPosition, kLevelHandlers);
}

// Runs at initialization and again each time HandleInterstitialClosed is called, so the next
// interstitial is already loading when it is wanted.
void Ads_Manager::RequestInterstitial() {
  // Replaces any earlier interstitial, shown or not.
  interstitial = ads().display().createInterstitial(interstitialID);
  engine::InterstitialAd& i = held(interstitial, "the new interstitial");
  // As with the banners, the handlers are attached before loading starts.
  i.onAdLoaded.add(
      Handler::of(*this, "HandleInterstitialLoaded", &Ads_Manager::HandleInterstitialLoaded));
  i.onAdClosed.add(
      Handler::of(*this, "HandleInterstitialClosed", &Ads_Manager::HandleInterstitialClosed));
  i.onAdLeavingApplication.add(Handler::of(*this, "HandleInterstitialLeftApplication",
                                           &Ads_Manager::HandleInterstitialLeftApplication));
  i.loadAd(CreateAdRequest());
}

// --- Show and hide ---

void Ads_Manager::showIf(const char* what, const bool& loaded,
                         const std::shared_ptr<BannerView>& view) {
  // Each condition is asked only when the earlier ones hold.
  guard(what, [&] {
    if (!IsInternetConnection()) return;
    if (!CheckInitialization()) return;
    // A banner that has not loaded is skipped and the wish to show it is not remembered: the
    // caller has to ask again after the load.
    if (!loaded) return;
    held(view, "the banner view").show();
  });
}

void Ads_Manager::hideIf(const char* what, const bool& loaded,
                         const std::shared_ptr<BannerView>& view) {
  // No network test: a loaded banner can be hidden offline.
  guard(what, [&] {
    // Tested first, so hiding a banner that never loaded does not set off initialization. Such a
    // banner needs no hiding, since requestSlot already hid it.
    if (!loaded) return;
    if (!CheckInitialization()) return;
    held(view, "the banner view").hide();
  });
}

void Ads_Manager::ShowSmallZeloBanner() {
  showIf("ShowSmallZeloBanner", SmallBannerOnceLoaded, smallbannerView);
}
void Ads_Manager::HideSmallZeloBanner() {
  hideIf("HideSmallZeloBanner", SmallBannerOnceLoaded, smallbannerView);
}
void Ads_Manager::ShowSmallZeloBannerBL() {
  showIf("ShowSmallZeloBannerBL", SmallBannerBLOnceLoaded, smallbannerViewBL);
}
void Ads_Manager::HideSmallZeloBannerBL() {
  hideIf("HideSmallZeloBannerBL", SmallBannerBLOnceLoaded, smallbannerViewBL);
}
// The small top-right banner lives in the fields named LargeTL: its view is the one
// RequestLargeBannerTL fills.
void Ads_Manager::ShowSmallZeloBannerTR() {
  showIf("ShowSmallZeloBannerTR", LargeTLOnceLoaded, largebannerViewTL);
}
void Ads_Manager::HideSmallZeloBannerTR() {
  hideIf("HideSmallZeloBannerTR", LargeTLOnceLoaded, largebannerViewTL);
}
void Ads_Manager::ShowLargeZeloBanner() {
  showIf("ShowLargeZeloBanner", LargeBannerOnceLoaded, largebannerView);
}
void Ads_Manager::HideLargeZeloBanner() {
  hideIf("HideLargeZeloBanner", LargeBannerOnceLoaded, largebannerView);
}
// The right rectangle tests the flag it shares with the left one.
void Ads_Manager::ShowLargeZeloBannerRight() {
  showIf("ShowLargeZeloBannerRight", LargeBannerOnceLoaded, largebannerViewRight);
}
void Ads_Manager::HideLargeZeloBannerRight() {
  hideIf("HideLargeZeloBannerRight", LargeBannerOnceLoaded, largebannerViewRight);
}
// With no level banner requested, no load event raises its flag, and showIf stops at the loaded
// test.
void Ads_Manager::ShowSmallZeloBannerLevel() {
  showIf("ShowSmallZeloBannerLevel", levelBannerOnceLaded, levelBannerView);
}
void Ads_Manager::HideSmallZeloBannerLevel() {
  hideIf("HideSmallZeloBannerLevel", levelBannerOnceLaded, levelBannerView);
}

// Shows the interstitial only if it is ready at this moment; otherwise the call passes without
// waiting or queueing.
void Ads_Manager::ShowInterstitial() {
  guard("ShowInterstitial", [&] {
    if (!IsInternetConnection()) return;
    if (!CheckInitialization()) return;
    world().log().info("Vantro Ads i");
    engine::InterstitialAd& i = held(interstitial, "interstitial");
    if (i.isLoaded()) i.show();
  });
}

// Prefers the interstitial and falls back to a video when it has not loaded, so one call shows at
// most one of them. If neither is ready, nothing appears.
void Ads_Manager::Show_Vantro_Zelo() {
  guard("Show_Vantro_Zelo", [&] {
    if (!IsInternetConnection()) return;
    if (!CheckInitialization()) return;
    world().log().info("Vantro Ads i");
    // With no interstitial object at all this step fails, and the video is not tried.
    engine::InterstitialAd& i = held(interstitial, "interstitial");
    if (i.isLoaded()) {
      i.show();
      return;
    }
    engine::VideoAds& video = ads().video();
    // A video that is not ready is skipped, and this call does not ask for one to be loaded.
    if (video.isReady(kVideoPlacement)) video.show(kVideoPlacement);
  });
}

void Ads_Manager::destroyView(const char* what, const std::shared_ptr<BannerView>& view) {
  // The field keeps the destroyed view, so the slot is never requested again.
  guard(what, [&] { held(view, "the banner view").destroy(); });
}

// Destroying a slot that was never filled does nothing more than fail inside the guard of
// destroyView, where held finds no view.
void Ads_Manager::DestroySmallBanner() {
  destroyView("DestroySmallBanner", smallbannerView);
}
void Ads_Manager::DestroyLargeBanner() {
  destroyView("DestroyLargeBanner", largebannerView);
}
void Ads_Manager::DestroyLargeBannerRight() {
  destroyView("DestroyLargeBannerRight", largebannerViewRight);
}

// --- Event handlers ---

void Ads_Manager::unsubscribe(const std::shared_ptr<BannerView>& view, const BannerHandlers& h) {
  // Throws when the view is empty, so the handlers that call this wrap it in guard.
  BannerView& v = held(view, "the banner view");
  v.onAdLoaded.remove(Handler::of(*this, h.loadedName, h.loaded));
  v.onAdLeavingApplication.remove(Handler::of(*this, h.leftName, h.left));
}

// The load handlers only raise a flag; making the banner visible is left to the show operations.
void Ads_Manager::HandleAdLoaded() {
  SmallBannerOnceLoaded = true;
}
// The first time the ad takes the player out of the app, both handlers come off the view, so its
// later events no longer reach the manager. The loaded flag stays raised, and showing and hiding
// work as before.
void Ads_Manager::HandleAdLeftApplication() {
  guard("HandleAdLeftApplication", [&] { unsubscribe(smallbannerView, kTopLeftHandlers); });
}
void Ads_Manager::HandleLargeBannerAdLoaded() {
  LargeBannerOnceLoaded = true;
}
// Shared by both rectangles, and always detaches from the left one's view.
void Ads_Manager::HandleLargeBannerAdLeftApplication() {
  guard("HandleLargeBannerAdLeftApplication",
        [&] { unsubscribe(largebannerView, kRectangleHandlers); });
}
void Ads_Manager::HandleLargeBannerAdLoadedTL() {
  LargeTLOnceLoaded = true;
}
void Ads_Manager::HandleLargeBannerAdLeftApplicationTL() {
  guard("HandleLargeBannerAdLeftApplicationTL",
        [&] { unsubscribe(largebannerViewTL, kTopRightHandlers); });
}
void Ads_Manager::HandleSmallBannerAdLoadedBL() {
  SmallBannerBLOnceLoaded = true;
}
void Ads_Manager::HandleSmallBannerAdLeftApplicationBL() {
  guard("HandleSmallBannerAdLeftApplicationBL",
        [&] { unsubscribe(smallbannerViewBL, kBottomLeftHandlers); });
}
void Ads_Manager::HandleLargeBannerAdLoadedLevel() {
  levelBannerOnceLaded = true;
}
void Ads_Manager::HandleLargeBannerAdLeftApplicationLevel() {
  guard("HandleLargeBannerAdLeftApplicationLevel",
        [&] { unsubscribe(levelBannerView, kLevelHandlers); });
}

// Nothing to record: the show operations ask the interstitial itself through isLoaded, where the
// banners rely on flags.
void Ads_Manager::HandleInterstitialLoaded() {}

// Swaps the closed interstitial for a newly requested one. A failure here stays inside the guard
// and does not reach the code that raised the event.
void Ads_Manager::HandleInterstitialClosed() {
  guard("HandleInterstitialClosed", [&] { RequestInterstitial(); });
}

void Ads_Manager::HandleInterstitialLeftApplication() {
  guard("HandleInterstitialLeftApplication", [&] {
    engine::InterstitialAd& i = held(interstitial, "interstitial");
    // Each removal repeats the name and function that RequestInterstitial subscribed with, so a
    // handler renamed there has to be renamed here as well.
    i.onAdLoaded.remove(
        Handler::of(*this, "HandleInterstitialLoaded", &Ads_Manager::HandleInterstitialLoaded));
    i.onAdClosed.remove(
        Handler::of(*this, "HandleInterstitialClosed", &Ads_Manager::HandleInterstitialClosed));
    i.onAdLeavingApplication.remove(Handler::of(*this, "HandleInterstitialLeftApplication",
                                                &Ads_Manager::HandleInterstitialLeftApplication));
  });
}

// --- Reflection ---

void Ads_Manager::reflect(engine::ClassBuilder<Ads_Manager>& c) {
  // The strings are the names by which these members are known to reflection, separate from the
  // C++ identifiers. Event handlers are registered under the same strings that Handler::of
  // receives, so the two spellings have to change together. The request methods and the loaded
  // flags are not registered.
  c.field("appID", &Ads_Manager::appID)
      .field("levelBannerID", &Ads_Manager::levelBannerID)
      .field("smalltopleft", &Ads_Manager::smalltopleft)
      .field("smalltopright", &Ads_Manager::smalltopright)
      .field("largebottomright", &Ads_Manager::largebottomright)
      .field("largebottomleft", &Ads_Manager::largebottomleft)
      .field("interstitialID", &Ads_Manager::interstitialID)
      .field("vantroAdID", &Ads_Manager::vantroAdID)
      .field("enableTestMode", &Ads_Manager::enableTestMode)
      .field("fullScreenMinInterval", &Ads_Manager::fullScreenMinInterval)
      .field("installQuietSeconds", &Ads_Manager::installQuietSeconds)
      .shared("Instance", &Ads_Manager::Instance)
      .operation("ShowSmallZeloBanner", &Ads_Manager::ShowSmallZeloBanner)
      .operation("HideSmallZeloBanner", &Ads_Manager::HideSmallZeloBanner)
      .operation("ShowSmallZeloBannerBL", &Ads_Manager::ShowSmallZeloBannerBL)
      .operation("HideSmallZeloBannerBL", &Ads_Manager::HideSmallZeloBannerBL)
      .operation("ShowSmallZeloBannerTR", &Ads_Manager::ShowSmallZeloBannerTR)
      .operation("HideSmallZeloBannerTR", &Ads_Manager::HideSmallZeloBannerTR)
      .operation("ShowLargeZeloBanner", &Ads_Manager::ShowLargeZeloBanner)
      .operation("HideLargeZeloBanner", &Ads_Manager::HideLargeZeloBanner)
      .operation("ShowLargeZeloBannerRight", &Ads_Manager::ShowLargeZeloBannerRight)
      .operation("HideLargeZeloBannerRight", &Ads_Manager::HideLargeZeloBannerRight)
      .operation("ShowSmallZeloBannerLevel", &Ads_Manager::ShowSmallZeloBannerLevel)
      .operation("HideSmallZeloBannerLevel", &Ads_Manager::HideSmallZeloBannerLevel)
      .operation("ShowInterstitial", &Ads_Manager::ShowInterstitial)
      .operation("Show_Vantro_Zelo", &Ads_Manager::Show_Vantro_Zelo)
      .operation("DestroySmallBanner", &Ads_Manager::DestroySmallBanner)
      .operation("DestroyLargeBanner", &Ads_Manager::DestroyLargeBanner)
      .operation("DestroyLargeBannerRight", &Ads_Manager::DestroyLargeBannerRight)
      .operation("InitVantroAds", &Ads_Manager::InitVantroAds)
      .operation("HandleAdLoaded", &Ads_Manager::HandleAdLoaded)
      .operation("HandleAdLeftApplication", &Ads_Manager::HandleAdLeftApplication)
      .operation("HandleLargeBannerAdLoaded", &Ads_Manager::HandleLargeBannerAdLoaded)
      .operation("HandleLargeBannerAdLeftApplication",
                 &Ads_Manager::HandleLargeBannerAdLeftApplication)
      .operation("HandleLargeBannerAdLoadedTL", &Ads_Manager::HandleLargeBannerAdLoadedTL)
      .operation("HandleLargeBannerAdLeftApplicationTL",
                 &Ads_Manager::HandleLargeBannerAdLeftApplicationTL)
      .operation("HandleSmallBannerAdLoadedBL", &Ads_Manager::HandleSmallBannerAdLoadedBL)
      .operation("HandleSmallBannerAdLeftApplicationBL",
                 &Ads_Manager::HandleSmallBannerAdLeftApplicationBL)
      .operation("HandleLargeBannerAdLoadedLevel", &Ads_Manager::HandleLargeBannerAdLoadedLevel)
      .operation("HandleLargeBannerAdLeftApplicationLevel",
                 &Ads_Manager::HandleLargeBannerAdLeftApplicationLevel)
      .operation("HandleInterstitialLoaded", &Ads_Manager::HandleInterstitialLoaded)
      .operation("HandleInterstitialClosed", &Ads_Manager::HandleInterstitialClosed)
      .operation("HandleInterstitialLeftApplication",
                 &Ads_Manager::HandleInterstitialLeftApplication)
      .guarded();
}

}  // namespace game
