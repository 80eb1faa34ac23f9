// The display-ad SDK: banner views at the screen's corners and full-screen interstitials.
//
// Threading and timing: every call is made on the engine's main loop, and every event is
// delivered on it too, at the start of a frame (WorldSystem::frameStarted), never inside the
// call that caused it. While the World is suspended (a full-screen ad is up) events wait and
// arrive in order once it resumes, so no component runs while the game is suspended.
//
// Subscribing to an event is adding a Handler to its CallbackList; unsubscribing is removing
// an equal one (callback_list.h). Views and interstitials are shared between the caller and
// the SDK: the SDK keeps what it shows on screen, the caller keeps what it wants to call.
#pragma once

#include <memory>
#include <string>

#include "engine/ads/ad_types.h"
#include "engine/core/callback_list.h"

namespace engine {

class BannerView {
 public:
  virtual ~BannerView() = default;

  // The view holds an ad (after each load that was served).
  CallbackList onAdLoaded;
  // A tap on the ad is sending the player out of the app, to the advertiser's address.
  CallbackList onAdLeavingApplication;

  // Asks the network for an ad. The answer comes later: onAdLoaded when one was served,
  // nothing when none was (no fill, no network, a malformed unit).
  virtual void loadAd(const AdRequest& request) = 0;
  // A new view is shown. A shown view puts its ad on screen as soon as it holds one.
  virtual void show() = 0;
  virtual void hide() = 0;
  // Removes the view for good: it leaves the screen, a pending load is dropped, no event
  // fires again and later calls change nothing.
  virtual void destroy() = 0;
};

class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;

  CallbackList onAdLoaded;
  // The player dismissed the shown interstitial.
  CallbackList onAdClosed;
  // A tap on the shown interstitial is sending the player out of the app.
  CallbackList onAdLeavingApplication;

  virtual void loadAd(const AdRequest& request) = 0;
  // True when an ad has loaded and has not been shown: show() would put it up now.
  virtual bool isLoaded() = 0;
  // Covers the screen with the loaded ad and suspends the game until the player closes it.
  // Without a loaded ad, or while another full-screen ad is up, nothing happens. Each loaded
  // ad is shown once.
  virtual void show() = 0;
};

class DisplayAds {
 public:
  virtual ~DisplayAds() = default;
  // Starts the SDK for the app. Throws std::invalid_argument for a malformed app identifier
  // (see ad_ids.h); loads made before a successful initialize are never served.
  virtual void initialize(const std::string& appId) = 0;
  virtual std::shared_ptr<BannerView> createBannerView(const std::string& unitId, AdSize size,
                                                       AdCorner corner) = 0;
  virtual std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unitId) = 0;
};

}  // namespace engine
