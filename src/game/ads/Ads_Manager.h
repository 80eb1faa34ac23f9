// The ad manager: the single long-lived owner of every ad slot. Screens call its operations
// on Ads_Manager::Instance after checking that the instance is live:
//
//   if (Ads_Manager::Instance) { Ads_Manager::Instance->ShowSmallZeloBannerTR(); ... }
//
// No operation ever passes a failure back to its caller: each one drops every failure inside
// it (counted as swallowed, shown by --verbose) and ends at the failing step.
//
// The slots, each a banner view of the display-ad SDK (standard banner 320x50 or medium
// rectangle 300x250) at a fixed corner:
//   top-left banner      smalltopleft       standard, top left       SmallBannerOnceLoaded
//   bottom-left banner   smalltopright      standard, bottom left    SmallBannerBLOnceLoaded
//   top-right banner     smalltopright      standard, top right      LargeTLOnceLoaded
//   left rectangle       largebottomleft    medium, bottom left      LargeBannerOnceLoaded
//   right rectangle      largebottomright   medium, bottom right     LargeBannerOnceLoaded
//   level banner         levelBannerID      standard, bottom right   levelBannerOnceLaded
// plus the interstitial (interstitialID) and the video-ad SDK's placement "video" as the
// fallback of Show_Vantro_Zelo. The two rectangles share one loaded flag; the level banner is
// never requested, so its operations never change the screen.
//
// Lifecycle: on creation the manager keeps the screen awake and becomes Instance (a second
// manager, as in a reloaded scene, destroys its own object instead); it survives scene loads.
// On its first frame it starts both SDKs and requests the slots if the network is reachable;
// otherwise the first show-type operation made while it is reachable does that (and shows
// nothing itself). Every event of the SDKs arrives on the main loop (engine/ads).
#pragma once

#include <memory>
#include <string>

#include "engine/ads/display_ads.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace engine {
class AdPlatform;
}  // namespace engine

namespace game {

class Ads_Manager : public engine::Component {
 public:
  // --- Configuration: scene fields (values in data/prefabs/AdsManager.json) ---
  // Identifier forms: engine/ads/ad_ids.h. Every unit shares the app's publisher number.
  std::string appID;             // display-ad app identifier
  std::string levelBannerID;     // level banner unit; test mode: the test banner unit
  std::string smalltopleft;      // top-left banner unit
  std::string smalltopright;     // bottom-left and top-right banner unit
  std::string largebottomright;  // right rectangle unit
  std::string largebottomleft;   // left rectangle unit
  std::string interstitialID;    // interstitial unit; test mode: the test interstitial unit
  std::string vantroAdID;        // video-ad game identifier, 7 digits
  bool enableTestMode = false;   // test units as above, and the video-ad SDK in test mode
  // Publisher settings the networks apply to full-screen ads (0 turns each off): at most one
  // per `fullScreenMinInterval` seconds of play, and none in the first `installQuietSeconds`
  // of play after a new install (the first run, marked by the preference "adsInstalled").
  float fullScreenMinInterval = 0;  // seconds
  float installQuietSeconds = 0;    // seconds

  // The single manager of the run; empty until the first manager object is created.
  static engine::Ref<Ads_Manager> Instance;

  void ShowSmallZeloBanner();
  void HideSmallZeloBanner();
  void ShowSmallZeloBannerBL();
  void HideSmallZeloBannerBL();
  void ShowSmallZeloBannerTR();
  void HideSmallZeloBannerTR();
  void ShowLargeZeloBanner();
  void HideLargeZeloBanner();
  void ShowLargeZeloBannerRight();
  void HideLargeZeloBannerRight();
  void ShowSmallZeloBannerLevel();
  void HideSmallZeloBannerLevel();
  void ShowInterstitial();
  // The interstitial when it has loaded, otherwise the video placement when it is ready.
  void Show_Vantro_Zelo();
  // The view goes for good and the slot is never requested again in the run.
  void DestroySmallBanner();
  void DestroyLargeBanner();
  void DestroyLargeBannerRight();
  // True when the device reports mobile data or a local network, and when asking fails.
  bool IsInternetConnection();
  // Starts the video-ad SDK (part of initialization).
  void InitVantroAds();

  // Event handlers: the display-ad SDK calls them on the main loop. A loaded handler sets its
  // slot's flag; a leaving-application handler unsubscribes its slot's two handlers from the
  // view named in its comment, so that view's later events are ignored.
  void HandleAdLoaded();                           // SmallBannerOnceLoaded
  void HandleAdLeftApplication();                  // smallbannerView
  void HandleLargeBannerAdLoaded();                // LargeBannerOnceLoaded (both rectangles)
  void HandleLargeBannerAdLeftApplication();       // largebannerView (whichever was tapped)
  void HandleLargeBannerAdLoadedTL();              // LargeTLOnceLoaded
  void HandleLargeBannerAdLeftApplicationTL();     // largebannerViewTL
  void HandleSmallBannerAdLoadedBL();              // SmallBannerBLOnceLoaded
  void HandleSmallBannerAdLeftApplicationBL();     // smallbannerViewBL
  void HandleLargeBannerAdLoadedLevel();           // levelBannerOnceLaded
  void HandleLargeBannerAdLeftApplicationLevel();  // levelBannerView
  void HandleInterstitialLoaded();                 // nothing
  void HandleInterstitialClosed();                 // requests the next interstitial
  void HandleInterstitialLeftApplication();        // unsubscribes all three: the chain stops

  static void reflect(engine::ClassBuilder<Ads_Manager>& c);

 private:
  using Method = void (Ads_Manager::*)();
  // A banner slot's two handlers, as they are subscribed and unsubscribed.
  struct BannerHandlers {
    const char* loadedName;
    Method loaded;
    const char* leftName;
    Method left;
  };
  static const BannerHandlers kTopLeftHandlers, kRectangleHandlers, kTopRightHandlers,
      kBottomLeftHandlers, kLevelHandlers;

  void awake() override;
  void start() override;

  bool CheckInitialization();
  void InitializeAds();
  engine::AdRequest CreateAdRequest();
  void RequestBanner();
  void RequestLargeBanner();
  void RequestLargeBannerRight();
  void RequestLargeBannerTL();
  void RequestSmallBannerBL();
  void RequestLevelBanner();
  void RequestInterstitial();

  engine::AdPlatform& ads();
  void requestSlot(std::shared_ptr<engine::BannerView>& view, const std::string& unitId,
                   engine::AdSize size, engine::AdCorner corner, const BannerHandlers& handlers);
  void unsubscribe(const std::shared_ptr<engine::BannerView>& view, const BannerHandlers& handlers);
  void showIf(const char* what, const bool& loaded,
              const std::shared_ptr<engine::BannerView>& view);
  void hideIf(const char* what, const bool& loaded,
              const std::shared_ptr<engine::BannerView>& view);
  void destroyView(const char* what, const std::shared_ptr<engine::BannerView>& view);

  // Positions are fixed at construction.
  const engine::AdCorner bannerSmallPosition = engine::AdCorner::TopLeft;
  const engine::AdCorner bannerSmallPositionBL = engine::AdCorner::BottomLeft;
  const engine::AdCorner levelBannerPosition = engine::AdCorner::BottomRight;
  const engine::AdCorner bannerLargePosition = engine::AdCorner::BottomLeft;
  const engine::AdCorner bannerLargePositionRight = engine::AdCorner::BottomRight;
  const engine::AdCorner bannerLargePositionTL = engine::AdCorner::TopRight;

  bool isAdInitialized = false;  // true once initialization of the SDKs has been started

  // Views: empty until the slot is requested; kept (even destroyed) for the rest of the run.
  std::shared_ptr<engine::BannerView> smallbannerView;
  std::shared_ptr<engine::BannerView> smallbannerViewBL;
  std::shared_ptr<engine::BannerView> largebannerViewTL;
  std::shared_ptr<engine::BannerView> largebannerView;
  std::shared_ptr<engine::BannerView> largebannerViewRight;
  std::shared_ptr<engine::BannerView> levelBannerView;
  std::shared_ptr<engine::InterstitialAd> interstitial;

  // Loaded flags: set by the loaded handlers, never cleared after start.
  bool SmallBannerOnceLoaded = false;
  bool SmallBannerBLOnceLoaded = false;
  bool LargeTLOnceLoaded = false;
  bool LargeBannerOnceLoaded = false;
  bool levelBannerOnceLaded = false;
};

}  // namespace game
