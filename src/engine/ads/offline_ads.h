// The offline stand-in for both ad SDKs, used on desktop and in tests: an honest little ad
// network with no server behind it.
//
// - A load is answered after `latency()` seconds of unscaled time, counted by the frames the
//   World runs (a suspended World runs no time, so loads wait while a full-screen ad is up).
//   It is served when, at that moment, the network is reachable
//   (World::device().networkReachability()), the SDK has been initialized, the identifier is
//   well formed and belongs to the app's publisher (or is a published test unit), and fill is
//   on for the ad's place. Otherwise it is not served and no event fires.
// - The video placement "video" is ready once the video SDK is initialized, `latency()` has
//   passed since then (or since the last video closed), the network is reachable and video
//   fill is on.
// - Events are delivered in frameStarted, in the order they arose; see display_ads.h.
// - Every SDK call is recorded, in order, with its place (calls()).
//
// Tests and the script console (ads_console.h) switch fill and latency and play the player's
// part through screen(): closing a full-screen ad and tapping an ad.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ads/ad_platform.h"

namespace engine {

// One call made to either SDK.
struct AdCall {
  // "initialize", "create", "request", "show", "hide", "destroy", "is-loaded" (display SDK);
  // "is-supported", "is-initialized", "initialize", "is-ready", "show" (video SDK).
  std::string verb;
  // The place the call concerns; none for the display SDK's initialize. Every video SDK call
  // has AdPlace::video().
  std::optional<AdPlace> place;
  // The app identifier, unit identifier, game identifier or placement name; empty otherwise.
  std::string argument;
  bool testMode = false;     // the video SDK's initialize
  bool emptyRequest = true;  // a request: it carried no targeting
};

class OfflineAds : public AdPlatform {
 public:
  static constexpr float kDefaultLatency = 0.5f;  // unscaled seconds
  static constexpr const char* kVideoPlacement = "video";

  explicit OfflineAds(World& world);
  ~OfflineAds() override;

  DisplayAds& display() override;
  VideoAds& video() override;
  AdScreen& screen() override;

  // --- Switches (tests and the console) ---
  // Unscaled seconds from a request to its answer, for requests made from now on; >= 0.
  void setLatency(float seconds);
  float latency() const { return latency_; }
  // Fill for every banner place and the interstitial (forgetting per-place settings), or for
  // one place. On by default.
  void setFill(bool fill);
  void setFill(const AdPlace& place, bool fill);
  bool fills(const AdPlace& place) const;
  // Whether the video placement has a video to show. On by default.
  void setVideoFill(bool fill) { videoFill_ = fill; }
  // The cap a script sets: it replaces the publisher's (setPublisherCap) for the rest of the
  // run. The script console starts every run with an empty one (uncapped).
  void setScriptCap(const FullScreenCap& cap) { scriptCap_ = cap; }
  void setPublisherCap(const FullScreenCap& cap) override { publisherCap_ = cap; }
  FullScreenCap cap() const { return scriptCap_ ? *scriptCap_ : publisherCap_; }
  // Whether a full-screen ad would be declined now by the cap; logs why when it is, naming
  // `what` ("interstitial", "video").
  bool capped(const char* what) const;
  // Whether the video SDK reports this platform as supported. On by default.
  void setVideoSupported(bool supported) { videoSupported_ = supported; }

  // --- What the SDKs were asked ---
  const std::vector<AdCall>& calls() const { return calls_; }
  // The calls recorded since the last takeCalls, which forgets them.
  std::vector<AdCall> takeCalls();
  bool displayInitialized() const { return displayAppId_.has_value(); }
  bool videoInitialized() const { return videoInitialized_; }
  bool videoTestMode() const { return videoTestMode_; }
  // The latest banner view created for `place` (destroyed or not), or null.
  std::shared_ptr<BannerView> latestBanner(const AdPlace& place) const;
  // The unit identifier of the latest banner view or interstitial created for `place`; empty
  // when none was.
  std::string unitAt(const AdPlace& place) const;
  std::shared_ptr<InterstitialAd> latestInterstitial() const;

  // Delivers the events and answers whose time has come (nothing while suspended).
  void frameStarted(World& world) override;

 private:
  class Banner;
  class Interstitial;
  class Display;
  class Video;
  class Screen;
  friend class Banner;
  friend class Interstitial;
  friend class Display;
  friend class Video;
  friend class Screen;

  struct Pending {
    double due;  // unscaled clock
    std::function<void()> run;
  };

  void record(AdCall call);
  double now() const;
  void schedule(double delay, std::function<void()> run);
  bool reachable() const;
  // Whether a load for `unitId` at `place` is served now; a malformed or foreign unit is
  // reported as a warning.
  bool serves(const std::string& unitId, const AdPlace& place) const;
  AdCreative nextCreative(bool test, bool video);
  void putUp(const AdPlace& place, AdCreative creative, std::shared_ptr<Interstitial> owner);

  World& world_;
  std::unique_ptr<Display> display_;
  std::unique_ptr<Video> video_;
  std::unique_ptr<Screen> screen_;

  float latency_ = kDefaultLatency;
  bool fillAll_ = true;
  std::vector<std::pair<AdPlace, bool>> fillByPlace_;
  bool videoFill_ = true;
  FullScreenCap publisherCap_;
  std::optional<FullScreenCap> scriptCap_;
  std::optional<double> lastFullScreenAt_;  // unscaled clock when the last one went up
  bool videoSupported_ = true;

  std::optional<std::string> displayAppId_;
  bool videoInitialized_ = false;
  bool videoTestMode_ = false;
  double videoReadyAt_ = 0;  // unscaled clock

  std::vector<std::shared_ptr<Banner>> banners_;  // every view created, in creation order
  std::shared_ptr<Interstitial> latestInterstitial_;
  struct FullScreen {
    AdPlace place;
    AdCreative creative;
    std::shared_ptr<Interstitial> interstitial;  // null for a video
  };
  std::optional<FullScreen> fullScreen_;

  std::vector<Pending> pending_;  // in the order scheduled
  std::vector<AdCall> calls_;
  size_t taken_ = 0;  // calls_[0..taken_) were returned by takeCalls
  size_t nextCreative_ = 0;
};

}  // namespace engine
